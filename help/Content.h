#pragma once
#include "help/Groups.h"
#include "help/Guide.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace help {

// An index entry: what the operator types, and where it leads.
struct Keyword {
    QString name;
    QString ref; // page, or page#anchor
};

// One page of a help, as the contents list shows it.
struct Page {
    QString file;
    QString title;
    QString body;  // HTML inside <body>
    int level = 0; // 0: under the overview; 1: under the page before it at level 0
    std::vector<Keyword> keywords;
};

// Sentences of the help that state what the programs do, word for word; the
// tests of each behaviour hold the help to it.
namespace says {
inline constexpr const char* closing = "画面を閉じるときは、入力中の内容を保存してから閉じます。";
inline constexpr const char* closeFails = "保存できないときはエラーを知らせ、画面は閉じません。";
inline constexpr const char* oneVisit = "データベースに入る来院記録は一件だけです。";
inline constexpr const char* resetEmpties = "「リセット」を押すと、その来院記録の料金・合計・日付は空になります。";
inline constexpr const char* openingResets = "画面を開いたときも、前の来院の料金・合計・日付は空になります。";
inline constexpr const char* printCalculated = "印刷できるのは「計算」を押した後の来院記録だけです。";
inline constexpr const char* sample = "どのページにも「見本（練習用：負担率は無作為に決まります）」と入ります。";
inline constexpr const char* pdfName = "ファイル名は「領収証_年月日.pdf」がはじめに入っています。";
inline constexpr const char* pdfPrivate = "保存した PDF ファイルは、保存したアカウントだけが読めます。";
inline constexpr const char* oneProgram = "多部位入力と捻挫・打撲・挫傷入力は、同時にはどちらか一つしか開けません。";
inline constexpr const char* uninstallKeeps = "アンインストールしても、データフォルダは消えません。";
} // namespace says

// Every page of the help of `guide`, the overview first. The button groups,
// the fee and price-list field names, the rules and the onset notes come from
// the engine's catalog and the table schema; the rest is written for the
// operator here.
std::vector<Page> pages(const Guide& guide);

// A page as a complete HTML document.
QString document(const Page& page);

// The help project and the collection project qhelpgenerator compiles;
// `files` are the pictures and other files the pages refer to. The help
// project and the pages sit in "<program>-pages/" beside the collection
// project, and the compiled help beside the collection.
QString helpProject(const Guide& guide, const std::vector<Page>& pages, const QStringList& files);
QString collectionProject(const Guide& guide);

// The picture files: the whole window, and the part around one group.
inline QString windowPicture()
{
    return QStringLiteral("window.png");
}
QString groupPicture(const fees::ButtonGroup& group);
// Where each button of the window's picture leads: "x y width height page" lines.
inline QString windowMap()
{
    return QStringLiteral("window.map");
}

} // namespace help
