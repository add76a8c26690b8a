/*
 * Builds the operator help for one of the two fee windows as HTML pages, and the help and
 * collection projects that qhelpgenerator compiles from them. pages() builds the pages in a fixed
 * order, with the per-window wording taken from one of two WindowFacts tables. It builds the
 * overview last, from the finished list, and puts it first. Each page carries its own index
 * keywords, which point at the page or at one of its heading ids. document() wraps a page in a
 * styled HTML shell. helpProject() turns the pages' levels into nested contents sections and lists
 * the keywords and files; collectionProject() names the .qhp and .qch after the guide's program.
 */
#include "help/Content.h"

#include "tables/Schema.h"

#include <QStringList>

namespace help {

namespace {

// Decodes the UTF-8 text and escapes it as HTML, so a caption or title containing &, < or > stays
// plain text in the page.
QString esc(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}
// The same escaping for text that is already a QString, such as titles held in a Page.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// The operator meets a caption as 「…」 everywhere in the help.
QString quoted(const char* caption)
{
    return QStringLiteral("「%1」").arg(esc(caption));
}

// Items are escaped, so they are shown as plain text. Every caller checks for an empty vector
// first, so no empty list is written.
QString list(const std::vector<const char*>& items)
{
    QString html = QStringLiteral("<ul>");
    for (const char* item : items)
        html += QStringLiteral("<li>%1</li>").arg(esc(item));
    return html + QStringLiteral("</ul>");
}

// A charge reads "fee field ← price-list field"; both names are worth an index entry.
QStringList fieldNamesOf(const char* charge)
{
    // Splitting on the arrow and dropping blank parts turns "A ← B" into [A, B], "← B" into [B],
    // and a charge with no arrow into its one trimmed name.
    QStringList names;
    for (const QString& part : QString::fromUtf8(charge).split(u'←'))
        if (const QString name = part.trimmed(); !name.isEmpty())
            names << name;
    return names;
}

// A page starts with its title as the heading.
Page titled(const QString& file, const QString& title, int level = 0)
{
    // The title is escaped into the heading, while Page.title keeps it raw; helpProject and
    // document escape it again when they use it. Level 0 files the page directly under the
    // overview in the contents.
    return Page{file, title, QStringLiteral("<h1>%1</h1>").arg(esc(title)), level, {}};
}

// Index entries that lead to the page, or to one of its headings.
void indexUnder(Page& page, std::initializer_list<const char*> names, const char* anchor = nullptr)
{
    // With an anchor, the ref becomes file#anchor; for example page flow.html with "rate" gives
    // "flow.html#rate". The anchor goes through QLatin1String, so it must be ASCII, and it must
    // match an h2 id on the same page.
    const QString ref = anchor ? page.file + u'#' + QLatin1String(anchor) : page.file;
    for (const char* name : names)
        page.keywords.push_back({QString::fromUtf8(name), ref});
}

bool isMultisite(const Guide& g)
{
    // Any other window value gets the sprainentry wording through facts().
    return g.window == fees::Window::Multisite;
}

// What differs between the two windows in the hand-written pages.
struct WindowFacts {
    const char* sites;      // how many sites and how they are numbered
    const char* feeEntry;   // what the fee buttons do with a site
    const char* extraBox;   // the box for the fee outside insurance, and its button
    const char* siteCount;  // what makes a site count
    const char* toggle;     // a second press on a button with a green indicator
    const char* resetKeeps; // what "リセット" leaves
    const char* editEnd;    // what "編集終了" stores
    const char* extraReset; // the button that clears the fee outside insurance
    const char* back;       // what "戻る" stores on the way out
    // An empty string here means the page has no further section; editButtons tests only the first
    // character.
    const char* extra;      // a further paragraph of the edit page
};

// Aggregate initialisation is positional, so these strings must stay in the order of the
// WindowFacts fields; reordering either one silently swaps the texts.
const WindowFacts multisiteFacts{
    "最大5部位まで入力できます。部位は左から1、2、3、4、5の列です。",
    "負傷の種類のボタンを押すと、その部位の初回処置の金額が「初回処置１」〜「初回処置５」の欄に入ります。"
    "この欄には金額を直接入力することもできます。4部位目と5部位目の金額は「計算」のときに"
    "施療料1と施療料2に合算されます。",
    "保険外の料金は「計算」の右の欄（保険外料金入力）に入力します。",
    "「初回処置」の欄に金額がある部位、または後療料がある部位（1〜3部位目）を数えます。",
    "緑の表示のボタンをもう一度押すと、その料金を取り消して表示を白に戻します。",
    "患者の個人ID・氏名、前回の負担率、保険外料金入力の欄はそのまま残ります。",
    "「強制編集」のあとに入力した患者の個人ID・氏名などを、料金と料金2の両方に保存します。",
    "「保険外料金」は保険外料金入力の欄を空にします。記録の保険外料金は次の「計算」で書き換わります。",
    says::closing,
    "「リセット1」〜「リセット5」はその部位だけを取り消します。1〜3部位目では後療料・温罨法料・電療料・"
    "冷罨法料を空にして表示を白に戻し、初回処置の欄を空にします。4・5部位目は初回処置の欄を空にするだけです。",
};

// The last field is empty, so editButtons writes no per-site reset heading or keyword for this
// window.
const WindowFacts sprainentryFacts{
    "最大3部位まで入力できます。部位は発症の古い順に1、2、3と番号を付けます（1部位目がいちばん古いけがです）。",
    "施療料・後療料などのボタンは、部位の番号と発症の順番が合っているかを確かめてから料金を入れます。"
    "順番に合わない組み合わせのときは料金を入れ替えたり入れなかったりし、画面右のメモ欄に「参考」の"
    "説明を表示します。",
    "保険外の料金は画面の「保険外料金」の欄に入力します。",
    "施療料または後療料が入っている部位を数えます（0円でも数えます）。冷罨法・温罨法・電療だけの部位は数えません。",
    "緑の表示のボタンをもう一度押すと、その料金を取り消して表示を白に戻します。白でも緑でもない表示のボタンは何もしません。",
    "患者の個人ID・氏名、前回の負担率、保険外料金の欄の入力、メモ欄の表示はそのまま残ります。"
    "保険外料金の欄の金額は次の「計算」でもう一度記録されます。",
    "「強制編集」のあとに入力した患者の個人ID・氏名などを料金に保存します。",
    "「保険外料金リセット」は記録の保険外料金を0にし、保険外料金の欄を空にします。",
    says::closing,
    "",
};

const WindowFacts& facts(const Guide& g)
{
    return isMultisite(g) ? multisiteFacts : sprainentryFacts;
}

QString para(const char* text)
{
    // The text is not escaped, so the WindowFacts strings passed in may carry markup of their own.
    return QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(text));
}

// `others`: the pages after it, the prose ones listed for a first reading.
Page overview(const Guide& g, const std::vector<Page>& others)
{
    // The overview's title is built from the guide's window title.
    Page page =
        titled(QStringLiteral("index.html"), QStringLiteral("%1の使い方").arg(QString::fromUtf8(g.windowTitle)));
    QString& b = page.body;
    b += para("この画面では、患者1人の1回の来院の料金を、料金のボタンを押して組み立て、「計算」で負担金と窓口料金を"
              "出します。練習用のプログラムなので、画面の題名のとおり、負担率は「計算」を押すたびに無作為（ランダム）に"
              "決まります。"
              "印刷した領収証は見本です。患者に渡さないでください。");
    b += para(facts(g).sites);
    b += QStringLiteral("<p><img src=\"%1\" alt=\"画面\"></p>").arg(windowPicture());
    b += QStringLiteral(
        "<p>番号の付いた枠はボタンのグループです。絵のボタンか下の番号を押すと、そのグループの説明が開きます。</p>"
        "<table>");
    // Rows are numbered i + 1, the same numbers that pages() gives the group pages, so the
    // picture's numbers, this table and the page titles agree.
    const auto& all = groups(g.window);
    for (std::size_t i = 0; i < all.size(); ++i)
        b += QStringLiteral("<tr><td class=\"number\"><a href=\"%1\">%2</a></td><td><a href=\"%1\">%3</a></td></tr>")
                 .arg(groupPage(all[i]))
                 .arg(i + 1)
                 .arg(esc(all[i].title));
    b += QStringLiteral("</table><h2>はじめての方へ</h2><ul>");
    // Only top-level pages are listed here; group pages at level 1 are skipped, and buttons.html
    // is skipped because the numbered table above already covers its groups.
    for (const Page& other : others)
        if (other.level == 0 && other.file != QLatin1String("buttons.html"))
            b += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(other.file, esc(other.title));
    b += QStringLiteral(
        "</ul><p class=\"keys\">F1 または「ヘルプ」でこのヘルプが開きます。Esc または Ctrl+W で閉じます。</p>");
    indexUnder(page, {"概要", "画面", "ヘルプ"});
    return page;
}

Page flow(const Guide& g)
{
    // Every window-specific sentence on this page comes from the same WindowFacts, through
    // single-argument .arg.
    const WindowFacts& f = facts(g);
    Page page = titled(QStringLiteral("flow.html"), QStringLiteral("1回の来院の流れ"));
    QString& b = page.body;
    b += QStringLiteral("<ol>");
    b += QStringLiteral("<li><b>患者の欄</b>：「強制編集」を押してから、上の段の個人ID・カナ氏名・氏名に入力し、"
                        "「編集終了」を押して保存します。</li>");
    b += QStringLiteral(
             "<li><b>料金のボタン</b>：初検料や再検料、部位ごとの料金、往療料、加算のボタンを押します。%1</li>")
             .arg(QString::fromUtf8(f.feeEntry));
    b += QStringLiteral("<li><b>保険外料金</b>：%1</li>").arg(QString::fromUtf8(f.extraBox));
    b += QStringLiteral(
        "<li><b>「計算」</b>：負担率を無作為に決め、保険料金合計・その他の保険加算料金・一部負担金・"
        "窓口料金・負傷部位数・年月日を記録します。何度押しても料金ボタンの内容から計算し直します"
        "（負担率はそのたびに決め直します）。</li>"
        "<li><b>金額の確認</b>：保険料金合計、一部負担金、保険外料金、窓口料金の欄を確かめます。</li>"
        "<li><b>領収証</b>：Ctrl+P で"
        "<a href=\"print.html\">領収証を印刷</a>します。「リセット」の前に印刷してください。</li>"
        "<li><b>「リセット」</b>：次の患者のために料金・合計・日付を空にし、表示をすべて白に戻します。</li></ol>");
    b += QStringLiteral("<h2 id=\"rate\">負担率</h2><p>「計算」を押すたびに「０割」「１割」「２割」「３割」「100%」の"
                        "どれかが抽選で決まります。練習用のプログラムなので、実際の患者の負担率とは関係ありません。"
                        "「３割」「２割」「１割」の一部負担金は保険料金合計にその割合をかけ、10円単位に四捨五入します"
                        "（5円は切り上げ）。「０割」は0円、「100%」は保険料金合計そのままです。</p>");
    b += QStringLiteral("<h2 id=\"sites\">負傷部位数</h2><p>%1</p>").arg(QString::fromUtf8(f.siteCount));
    b += QStringLiteral("<h2 id=\"counter\">窓口料金</h2><p>窓口料金は一部負担金と保険外料金の合計です。"
                        "その他の保険加算料金は金属副子・夜間暴風難路・深夜加算・時間外加算・休日加算の合計です。</p>");
    // The anchors "rate", "sites" and "counter" must match the h2 ids written above; renaming an
    // id without changing it here breaks the index entry.
    indexUnder(page, {"流れ", "計算", "保険料金合計"});
    indexUnder(page, {"負担率", "一部負担金", "無作為", "ランダム"}, "rate");
    indexUnder(page, {"負傷部位数"}, "sites");
    indexUnder(page, {"窓口料金"}, "counter");
    return page;
}

Page indicators(const Guide& g)
{
    Page page = titled(QStringLiteral("indicators.html"), QStringLiteral("緑と白の表示"));
    // The window's toggle sentence fills %1; sprainentry's version adds what a button does when
    // its indicator is neither white nor lime.
    page.body +=
        QStringLiteral("<p>料金ボタンの下の細長い表示は、その料金が入っているかどうかを示します。</p>"
                       "<table><tr><td class=\"lime\">　　　</td><td>緑：その料金が入っています。</td></tr>"
                       "<tr><td class=\"white\">　　　</td><td>白：その料金は入っていません。</td></tr></table>"
                       "<p>白の表示のボタンを押すと料金が入り、表示が緑になります。%1 同じ欄を使う別のボタンを押すと、"
                       "前のボタンの料金は取り消され、その表示は白に戻ります。</p>"
                       "<p>表示は画面の中だけの目印です。プログラムを閉じると消え、起動したときと「リセット」のあとは"
                       "すべて白です。記録に入っている金額は上の欄で確かめてください。</p>")
            .arg(QString::fromUtf8(facts(g).toggle));
    indexUnder(page, {"表示", "緑", "白"});
    return page;
}

Page groupPageOf(const fees::ButtonGroup& group, int number)
{
    // Level 1 files the page under the buttons page that pages() puts just before the group pages.
    Page page = titled(groupPage(group), QStringLiteral("%1. %2").arg(number).arg(QString::fromUtf8(group.title)), 1);
    QString& b = page.body;
    b += QStringLiteral("<p><img src=\"%1\" alt=\"%2\"></p>").arg(groupPicture(group), esc(group.title));
    // The group title leads to the top of the page, and each rule's caption leads to its own
    // heading.
    page.keywords.push_back({QString::fromUtf8(group.title), page.file});
    for (const fees::ButtonRule& rule : group.rules) {
        // The button id is used unescaped, both as the heading id and in the keyword ref, so ids
        // must be usable in HTML and in a help link.
        const QString anchor = QString::fromUtf8(rule.button);
        b += QStringLiteral("<h2 id=\"%1\">%2</h2>").arg(anchor, quoted(rule.caption));
        // Each of the three lists appears only when the rule has entries, so a rule with none of
        // them gets just its heading.
        if (!rule.charges.empty())
            b += QStringLiteral("<p class=\"label\">入れる料金（記録の項目 ← 料金表の項目）</p>") + list(rule.charges);
        if (!rule.withdraws.empty())
            b += QStringLiteral("<p class=\"label\">取り消す料金</p>") + list(rule.withdraws);
        if (!rule.conditions.empty())
            b += QStringLiteral("<p class=\"label\">条件</p>") + list(rule.conditions);
        const QString ref = page.file + u'#' + anchor;
        page.keywords.push_back({QString::fromUtf8(rule.caption), ref});
        // Both field names of every charge become keywords pointing at this heading. A name used
        // by several rules gets one entry per rule, each with its own anchor.
        for (const char* charge : rule.charges)
            for (const QString& name : fieldNamesOf(charge))
                page.keywords.push_back({name, ref});
    }
    return page;
}

Page editButtons(const Guide& g)
{
    const WindowFacts& f = facts(g);
    Page page = titled(QStringLiteral("edit.html"), QStringLiteral("編集とリセットのボタン"));
    QString& b = page.body;
    b += QStringLiteral("<h2 id=\"force\">「強制編集」</h2><p>患者の欄や料金の欄に直接入力できるようにします。"
                        "入力したら「編集終了」を押してください。</p>");
    b += QStringLiteral("<h2 id=\"end\">「編集終了」</h2><p>%1</p>").arg(QString::fromUtf8(f.editEnd));
    // The heading text depends on the window, but the id stays "extra", which the keyword below
    // relies on.
    b += QStringLiteral("<h2 id=\"extra\">%1</h2><p>%2</p>")
             .arg(isMultisite(g) ? QStringLiteral("「保険外料金」") : QStringLiteral("「保険外料金リセット」"),
                  QString::fromUtf8(f.extraReset));
    b += QStringLiteral("<h2 id=\"reset\">「リセット」</h2><p>次の患者のために、料金・合計・負傷部位数・日付を空にし、"
                        "表示をすべて白に戻します。%1</p>")
             .arg(QString::fromUtf8(f.resetKeeps));
    // This tests whether the string is non-empty: multisite's text adds the per-site reset
    // section, and sprainentry's "" leaves it out.
    if (*f.extra)
        b += QStringLiteral("<h2 id=\"sitereset\">「リセット1」〜「リセット5」</h2>") + para(f.extra);
    b += QStringLiteral("<h2 id=\"back\">「戻る」</h2><p>画面を閉じてプログラムを終わります。%1%2</p>")
             .arg(QString::fromUtf8(f.back), QString::fromUtf8(says::closeFails));
    b += QStringLiteral("<h2 id=\"help\">「ヘルプ」</h2><p>このヘルプを開きます（F1 キーでも開きます）。"
                        "すでに開いているときは、開いているヘルプを前に出します。</p>");
    indexUnder(page, {"強制編集"}, "force");
    indexUnder(page, {"編集終了"}, "end");
    indexUnder(page, {isMultisite(g) ? "保険外料金" : "保険外料金リセット"}, "extra");
    indexUnder(page, {"リセット"}, "reset");
    indexUnder(page, {"戻る"}, "back");
    indexUnder(page, {"F1"}, "help");
    // This uses the same test as the heading, so the "sitereset" keyword is only added when its
    // anchor exists.
    if (*f.extra)
        indexUnder(page, {"部位のリセット"}, "sitereset");
    return page;
}

Page onset()
{
    Page page = titled(QStringLiteral("onset.html"), QStringLiteral("発症順の確認とメモ欄の参考"));
    QString& b = page.body;
    b += QStringLiteral("<p>部位は発症の古い順に1、2、3と番号を付けます。料金ボタンは押されたときに、ほかの部位の料金と"
                        "組み合わせが発症順に合っているかを確かめ、合わないときは下の参考をメモ欄に表示します。"
                        "参考が出たら、部位の番号と押したボタンを確かめてください。</p>"
                        "<table class=\"rules\"><tr><th>ボタン</th><th>確かめること</th><th>メモ欄の参考</th></tr>");
    QStringList seen;
    // One table row per check, in the order fees::onsetChecks returns them.
    for (const fees::OnsetCheck& check : fees::onsetChecks()) {
        // The button's caption, as the operator sees it, comes from its group.
        QString caption = QString::fromUtf8(check.button);
        // A linear search over the sprainentry groups. The last rule whose button matches decides
        // the caption; when none matches, the raw button id is shown.
        for (const fees::ButtonGroup& group : groups(fees::Window::Sprainentry))
            for (const fees::ButtonRule& rule : group.rules)
                if (QLatin1String(rule.button) == QLatin1String(check.button))
                    caption = QString::fromUtf8(rule.caption);
        // Some checks only take fees back and write no note; the operator should know the memo stays as it was.
        const QString note = check.note && *check.note ? esc(check.note) : QStringLiteral("（メモ欄は変わりません）");
        // The caption and the condition are escaped here; the note was escaped or replaced above.
        b += QStringLiteral("<tr><td>「%1」</td><td>%2</td><td class=\"note\">%3</td></tr>")
                 .arg(esc(caption), esc(check.condition), note);
        // The seen list keeps one keyword per caption when several checks share a button.
        if (!seen.contains(caption)) {
            seen << caption;
            page.keywords.push_back({caption, page.file});
        }
    }
    b += QStringLiteral("</table>");
    indexUnder(page, {"発症順", "参考", "メモ"});
    return page;
}

// The messages an operator may meet, in the words the box shows ("…" stands
// for the part that names the value, field, table or file), and what to do.
struct ErrorHelp {
    const char* message;
    const char* meaning;
};
// Messages are escaped when shown; meanings go in raw because some hold links to other help pages.
constexpr ErrorHelp errorHelp[] = {
    {"「…」は金額として正しくありません。半角数字で入力してください。",
     "金額の欄（初回処置・保険外料金など）に数字でない文字が入っています。半角数字だけにしてください"
     "（全角の「１２００」は使えません。小数点とマイナスは使えます）。"},
    {"「…」は項目「…」に入れられません: …",
     "欄に入らない値です。理由の部分（整数ではありません、長すぎます、日付ではありません など）に合わせて直し、"
     "「編集終了」を押してください。"},
    {"金額が大きすぎて計算できません。", "入力した金額の桁が多すぎます。金額を確かめてください。"},
    {"データフォルダ … がありません",
     "データフォルダがまだ作られていません。画面を閉じ、メニューから開き直すと作られます"
     "（<a href=\"data.html\">データフォルダ</a>）。"},
    {"表「…」がデータベース … にありません／項目「…」がありません／型が違います",
     "データベースが古いか、別のプログラムが作ったものです。管理者に連絡してください。"},
    {"表「…」は他のプログラムが使用中のため…できません。",
     "別のプログラムがデータを使っています。少し待ってから、もう一度ボタンを押してください。"},
    {"表「…」に書き込めません。…",
     "データベースまたはフォルダに書き込めないか、ディスクがいっぱいです。メッセージのとおりに空きや権限を"
     "確かめてください。"},
    {"ファイル … はデータベースではないか、壊れています",
     "データベースが壊れています。画面を閉じ、管理者に連絡してください"
     "（<a href=\"backup.html\">バックアップから復元</a>します）。"},
    {"ヘルプ（…）を開けません。",
     "ヘルプがデータフォルダにありません。画面を閉じ、メニューから開き直すと用意されます。"},
};

Page errors()
{
    Page page = titled(QStringLiteral("errors.html"), QStringLiteral("エラーが出たとき"));
    QString& b = page.body;
    b += para(
        "エラーの画面は、押したボタンの処理をそこで止めたことを知らせます。それより前に保存した内容は残っています。"
        "「OK」を押してエラーの画面を閉じ、下の表で原因を確かめてから、もう一度ボタンを押してください。");
    b += QStringLiteral("<table class=\"rules\"><tr><th>メッセージ</th><th>意味と対処</th></tr>");
    // A single multi-argument .arg fills both cells in one pass, so text in a message is not read
    // as a placeholder.
    for (const ErrorHelp& e : errorHelp)
        b += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(esc(e.message), QString::fromUtf8(e.meaning));
    b += QStringLiteral("</table>");
    indexUnder(page, {"エラー", "メッセージ"});
    return page;
}

Page data()
{
    Page page = titled(QStringLiteral("data.html"), QStringLiteral("データフォルダ"));
    page.body += QStringLiteral(
        "<p>データは、受付のアカウントごとに一つの<b>データフォルダ</b>に入ります。ふつうは "
        "<code>~/.local/share/harunire</code> です（環境変数 <code>HARUNIRE_ROOT</code> があればそのフォルダ、"
        "<code>XDG_DATA_HOME</code> があれば <code>$XDG_DATA_HOME/harunire</code>）。"
        "画面はいつも同じアカウントで開いてください。別のアカウントで開くと、別のデータフォルダを使います。</p>"
        "<ul><li><code>sa/tables.sqlite3</code>：データベース。料金（来院記録）・料金2（金属副子と夜間暴風難路）・"
        "捻挫打撲基料金（料金表）の三つの表が入っています。横の <code>-wal</code>、<code>-shm</code> のファイルも"
        "データベースの一部です。</li>"
        "<li><code>clinic.txt</code>：領収証に印刷する施術所の名称・住所・電話番号"
        "（<a href=\"print.html\">領収証の印刷</a>）。</li>"
        "<li><code>backup/</code>：データベースのバックアップ（<a href=\"backup.html\">バックアップと復元</a>）。</li>"
        "<li><code>kikyoguide</code>、<code>ayameguide</code>：「ヘルプ」で開くヘルプへのリンク。</li></ul>"
        "<p>患者の氏名を含むので、データフォルダはそのアカウントしか読めないようになっています。</p>"
        "<p>データフォルダがないときは、メニューから画面を開くと作られます（見本の料金表が入ります）。"
        "すでにあるデータは書き換えません。端末では <code>harunire-initdb</code> で同じことができます。</p>");
    // A keyword list without an anchor, so every entry leads to the top of the page.
    indexUnder(page, {"データ", "データフォルダ", "データベース", "clinic.txt", "harunire-initdb"});
    return page;
}

Page prices()
{
    Page page = titled(QStringLiteral("prices.html"), QStringLiteral("料金表の読み込み"));
    QString& b = page.body;
    b += QStringLiteral(
        "<p>料金のボタンは、料金表（捻挫打撲基料金）の金額を記録に写します。最初に入っているのは見本の料金表です。"
        "見本の料金表のうち、行末に「# 見本」とある金額は仮のもので、施術料金の算定基準から取ったものでは"
        "ありません。使う前に施術所の金額に差し替えてください。</p>"
        "<p>施術所の料金表を使うには、テキストファイルに一行に一項目ずつ <code>項目名 = 金額</code> と書き、"
        "受付のアカウントの端末で次のように読み込みます。いまの料金表は <code>harunire-initdb --export-prices "
        "料金表.txt</code> で同じ書式に書き出せるので、それを書き換えるのが簡単です。</p>"
        "<pre>harunire-initdb --prices 料金表.txt</pre>"
        "<ul><li>項目名は下の表のとおり、一字も変えずに書きます（全角の「ｋｍ」も同じです）。</li>"
        "<li>金額は円の半角数字です（小数は4桁まで）。「#」から行末まではメモとして読み飛ばします。</li>"
        "<li>すべての項目をちょうど一回ずつ書きます。足りない項目、重複、知らない項目、数字でない金額があると、"
        "その行を示して読み込みをやめ、料金表は変わりません。</li>"
        "<li>「長期逓減率」は金額ではなく、捻挫・打撲・挫傷入力の長期の後療料にかける率です（例: 0.75）。料金表の金額に"
        "この率をかけ、1円未満を四捨五入します（ちょうど0.5円は切り上げ）。</li></ul>"
        "<table class=\"rules\"><tr><th>項目名</th></tr>");
    // One row and one keyword for each field of the price-list schema, so the page's list of item
    // names follows the schema.
    for (const tables::FieldDef& field : tables::schema::priceListFields()) {
        b += QStringLiteral("<tr><td>%1</td></tr>").arg(esc(field.name));
        page.keywords.push_back({field.qname(), page.file});
    }
    b += QStringLiteral("</table>");
    indexUnder(page, {"料金表", "価格", "見本の料金表"});
    return page;
}

// A page of prose: `html` with %1, %2... filled in turn by the sentences that
// the tests hold the help to.
Page prose(const char* file, const char* title, const char* html, std::initializer_list<const char*> sentences,
           std::initializer_list<const char*> keywords)
{
    // The file name is read as Latin-1 and the title as UTF-8.
    Page page = titled(QString::fromLatin1(file), QString::fromUtf8(title));
    QString body = QString::fromUtf8(html);
    // Each chained .arg fills the lowest-numbered %n left in the body, so the sentences must be
    // listed in %1, %2 order. A sentence containing % followed by a digit would itself be filled
    // by a later one. Placeholders with no matching sentence stay literal.
    for (const char* sentence : sentences)
        body = body.arg(QString::fromUtf8(sentence));
    page.body += body;
    indexUnder(page, keywords);
    return page;
}

Page printing()
{
    // Here %6 comes first in the text but is filled by the sixth sentence, pdfName; pdfPrivate
    // fills %1 just after it.
    Page page = prose(
        "print.html", "領収証の印刷",
        "<p>「計算」の後で <b>Ctrl+P</b> を押すと、いまの来院記録の印刷プレビューが開きます。"
        "1ページ目が領収証、2ページ目が明細書で、どちらも A5 判です。</p>"
        "<ul><li>プレビューの上の印刷のボタンで、パソコンにつないだプリンターに印刷します。</li>"
        "<li>「PDF に保存…」で PDF ファイルに保存します。%6"
        "%1患者の氏名が入るので、要らなくなったら消してください。</li></ul>"
        "<h2 id=\"sample\">見本の印</h2><p>負担率は無作為に決まるので、印刷したものは本物の領収証ではありません。"
        "%2<b>患者に渡さないでください。</b></p>"
        "<h2 id=\"when\">印刷する時</h2><p>%3「リセット」を押す前、画面を閉じる前に印刷してください。"
        "%4%5計算の後で料金を変えたときは、もう一度「計算」を押してください。</p>"
        "<h2 id=\"clinic\">施術所の名称・住所・電話番号</h2>"
        "<p>領収証の施術所の欄は、データフォルダの <code>clinic.txt</code> から印刷します。"
        "テキストエディタで開き、三つの行を施術所のものに書き換えて UTF-8 で保存してください。</p>"
        "<pre>名称 = はるにれ接骨院\n住所 = 北海道札幌市中央区北一条西二丁目1番地\n電話番号 = 011-000-0000</pre>"
        "<p>「【未設定】」のままの項目は、そのまま赤で印刷されます。"
        "名称は60字、住所は100字、電話番号は30字までです。</p>"
        "<p>端末では <code>harunire-receipt</code> で同じものを印刷できます"
        "（<code>--pdf ファイル</code> で PDF に保存）。</p>",
        {says::pdfPrivate, says::sample, says::printCalculated, says::resetEmpties, says::openingResets, says::pdfName},
        {"印刷", "領収証", "明細書", "Ctrl+P", "PDF"});
    // The "見本" keyword leads to the sample heading and the clinic keywords to the clinic.txt
    // heading, both ids in the HTML above.
    indexUnder(page, {"見本"}, "sample");
    indexUnder(page, {"clinic.txt", "施術所"}, "clinic");
    return page;
}

Page oneVisit()
{
    // The four sentences fill %1 to %4 in order, the closing sentence ending up as a list item on
    // its own.
    return prose("visit.html", "来院記録は一件だけ",
                 "<p>%1いま画面に出ている来院の分だけで、前の患者の記録は残りません。</p>"
                 "<ul><li>%2次の患者の分を入力する前に、要るものは印刷してください。</li>"
                 "<li>%3患者の個人ID・氏名は残ります。</li>"
                 "<li>%4</li></ul>"
                 "<p>料金表（捻挫打撲基料金）は別の表なので、「リセット」でも変わりません。</p>",
                 {says::oneVisit, says::resetEmpties, says::openingResets, says::closing},
                 {"来院記録", "記録", "履歴"});
}

Page oneProgram()
{
    // The single sentence fills %1, the reason the following sentence gives.
    return prose("one.html", "一度に開ける画面は一つ",
                 "<p>%1二つは同じデータベースを使うからです。</p>"
                 "<ul><li>開いている画面と同じものをもう一度開こうとすると、開いている画面が前に出ます。</li>"
                 "<li>もう一つの画面が開いているときにメニューから開こうとすると、どちらの画面が開いているかを"
                 "知らせ、その画面を前に出します。先にその画面を閉じてから開いてください。</li>"
                 "<li>端末から開いたときは、何も出さずに終わります。</li></ul>"
                 "<p>アカウントが違えばデータフォルダも違うので、画面はいつも受付のアカウントで開いてください。</p>",
                 {says::oneProgram}, {"同時", "二つの画面", "起動しない"});
}

Page backup()
{
    // No sentences are passed, so the HTML is used as written; it contains no %n for .arg to fill.
    Page page = prose(
        "backup.html", "バックアップと復元、新しいパソコンへの移行",
        "<h2 id=\"auto\">毎日のバックアップ</h2>"
        "<p>画面を閉じると、その日のデータベースのバックアップがデータフォルダの <code>backup/</code> に"
        "残ります（一日に一つ、新しい14日分）。失敗しても画面は閉じ、来院記録は失われません。"
        "失敗したことは次に画面を開いたときに知らせます。</p>"
        "<h2 id=\"manual\">好きな時のバックアップ</h2>"
        "<p>受付のアカウントの端末で次のように実行します。画面を開いたままでもかまいません。"
        "ファイルを省くと <code>backup/tables-年月日-時分秒.sqlite3</code> "
        "に作り、作ったファイルの場所を表示します。</p>"
        "<pre>harunire-initdb --backup [ファイル]</pre>"
        "<h2 id=\"restore\">復元</h2>"
        "<p>両方の画面を閉じてから、受付のアカウントの端末で次のように実行します。いまのデータベースは先に"
        "バックアップとして残し、何を残したかを表示します。このプログラムのデータベースでないファイルは、"
        "理由を示して断り、何も変えません。</p>"
        "<pre>harunire-initdb --restore ファイル</pre>"
        "<h2 id=\"move\">新しいパソコンへの移行</h2>"
        "<ol><li>前のパソコンで両方の画面を閉じ、<code>harunire-initdb --backup 移行.sqlite3</code> を実行します。</li>"
        "<li>できたファイルと、データフォルダの <code>clinic.txt</code>（施術所の料金表を読み込んでいれば"
        "そのファイルも）を USB メモリなどで新しいパソコンに写します。</li>"
        "<li>新しいパソコンにこのプログラムをインストールし、受付のアカウントでメニューから画面を一度開いて閉じます。</li>"
        "<li><code>harunire-initdb --restore 移行.sqlite3</code> を実行し、<code>clinic.txt</code> を"
        "データフォルダに写します。</li></ol>"
        "<p>バックアップには患者の氏名とけがが入っています。そのアカウントしか読めないファイルとして作られます。"
        "USB メモリは鍵のかかる場所にしまい、写し終えたら消してください。</p>",
        {}, {});
    // The keywords here are added by anchor, since prose() got an empty list.
    indexUnder(page, {"バックアップ", "backup"}, "auto");
    indexUnder(page, {"復元", "restore"}, "restore");
    indexUnder(page, {"移行", "新しいパソコン"}, "move");
    return page;
}

Page uninstalling()
{
    // The sentence that the data folder survives uninstalling fills %1.
    return prose("uninstall.html", "アンインストール",
                 "<p>プログラムは、管理者の端末で次のようにアンインストールします。</p>"
                 "<pre>sudo apt-get remove harunire</pre>"
                 "<p>%1来院記録、clinic.txt、バックアップは、各アカウントのデータフォルダ（ふつうは "
                 "<code>~/.local/share/harunire</code>）にそのまま残ります。インストールし直すと、また使えます。</p>"
                 "<p>データも消すときは、要るならバックアップを取ってから、そのアカウントでデータフォルダを"
                 "フォルダごと削除してください。患者の記録が入っているので、ごみ箱も空にしてください。</p>",
                 {says::uninstallKeeps}, {"アンインストール", "削除"});
}

} // namespace

QString groupPicture(const fees::ButtonGroup& group)
{
    // The picture's file name comes from the group id, read as Latin-1.
    return QStringLiteral("group-%1.png").arg(QLatin1String(group.id));
}

std::vector<Page> pages(const Guide& g)
{
    // Flow and indicators come first, so they head the first-reading list in the overview.
    std::vector<Page> all{flow(g), indicators(g)};
    const auto& groupList = groups(g.window);
    // The buttons page links every group in the same order as the numbered group pages that follow
    // it.
    Page buttons = titled(QStringLiteral("buttons.html"), QStringLiteral("ボタンのグループ"));
    buttons.body += QStringLiteral("<p><img src=\"%1\" alt=\"画面\"></p><ol>").arg(windowPicture());
    for (const fees::ButtonGroup& group : groupList)
        buttons.body += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(groupPage(group), esc(group.title));
    buttons.body += QStringLiteral("</ol>");
    indexUnder(buttons, {"ボタン", "料金ボタン"});
    all.push_back(std::move(buttons));
    for (std::size_t i = 0; i < groupList.size(); ++i)
        all.push_back(groupPageOf(groupList[i], int(i) + 1));
    all.push_back(editButtons(g));
    // Only the sprainentry window checks onset order, so only its help has the onset page.
    if (!isMultisite(g))
        all.push_back(onset());
    all.push_back(printing());
    all.push_back(oneVisit());
    all.push_back(oneProgram());
    all.push_back(errors());
    all.push_back(data());
    all.push_back(backup());
    all.push_back(prices());
    all.push_back(uninstalling());
    // The overview is built last because it lists the other pages, then put at the front;
    // helpProject relies on pages.front() being the overview.
    all.insert(all.begin(), overview(g, all));
    return all;
}

QString document(const Page& page)
{
    // Only the title is escaped; the body is HTML already. The two-argument .arg fills both at
    // once, so a % sign in the body is not read as a placeholder.
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>%1</title>"
               "<style>body{font-family:'IPAPGothic',sans-serif;font-size:14px;margin:8px;}"
               "h1{font-size:20px;color:#1f3f70;}h2{font-size:16px;color:#1f3f70;margin-top:14px;}"
               "td.number{font-weight:bold;text-align:right;padding-right:6px;}"
               "table.rules{border-collapse:collapse;}table.rules td,table.rules th{border:1px solid #999;padding:3px;}"
               "td.lime{background:#00ff00;}td.white{background:#ffffff;border:1px solid #999;}"
               "td.note{color:#7a0000;}p.label{font-weight:bold;margin-bottom:0;}p.keys{color:#555;}</style>"
               "</head><body>%2</body></html>")
        .arg(page.title.toHtmlEscaped(), page.body);
}

// Index 0 is skipped because the overview becomes the root section written below. With levels
// overview, 0, 0, buttons 0, 1, 1, edit 0, the buttons section is left open, the two group pages
// close themselves, and the edit page first closes the buttons section.
QString helpProject(const Guide& g, const std::vector<Page>& pages, const QStringList& files)
{
    QString toc;
    bool open = false; // a level-0 section whose children follow
    for (std::size_t i = 1; i < pages.size(); ++i) {
        const Page& p = pages[i];
        // A page has children only when the next page has a higher level, so a level-1 page
        // followed by another level-1 page closes itself.
        const bool hasChildren = i + 1 < pages.size() && pages[i + 1].level > p.level;
        // A new top-level page closes the section still waiting for its children.
        if (p.level == 0 && open) {
            toc += QStringLiteral("</section>");
            open = false;
        }
        toc += QStringLiteral("<section title=\"%1\" ref=\"%2\"%3>")
                   .arg(esc(p.title), p.file, hasChildren ? QString() : QStringLiteral("/"));
        if (hasChildren)
            open = true;
    }
    // This closes the section when the last page has children.
    if (open)
        toc += QStringLiteral("</section>");

    QString keywords;
    // Names and refs are escaped because they go into XML attributes; keywords from every page,
    // the overview included, are listed.
    for (const Page& p : pages)
        for (const Keyword& k : p.keywords)
            keywords += QStringLiteral("<keyword name=\"%1\" ref=\"%2\"/>").arg(esc(k.name), esc(k.ref));
    QString fileList;
    // The pages' files come first, then the extra files, such as pictures, that the caller passes
    // in.
    for (const Page& p : pages)
        fileList += QStringLiteral("<file>%1</file>").arg(p.file);
    for (const QString& f : files)
        fileList += QStringLiteral("<file>%1</file>").arg(f);

    // The overview is the root of the contents, so every other page sits under it.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QtHelpProject version=\"1.0\">"
                          "<namespace>%1</namespace><virtualFolder>doc</virtualFolder>"
                          "<filterSection><toc><section title=\"%2\" ref=\"index.html\">%3</section></toc>"
                          "<keywords>%4</keywords><files>%5</files></filterSection></QtHelpProject>\n")
        .arg(g.nameSpace(), esc(pages.front().title), toc, keywords, fileList);
}

QString collectionProject(const Guide& g)
{
    // All three %1 are filled with the program name; for a program p the input is p-pages/p.qhp
    // and the output is p.qch, matching where helpProject's output is expected to sit.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QHelpCollectionProject version=\"1.0\">"
               "<docFiles><generate><file><input>%1-pages/%1.qhp</input><output>%1.qch</output></file></generate>"
               "<register><file>%1.qch</file></register></docFiles></QHelpCollectionProject>\n")
        .arg(QLatin1String(g.program));
}

} // namespace help
