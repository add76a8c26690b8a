// harunire-receipt: the receipt and itemized statement of the current visit
// record, printed or saved as a PDF, for scripts at the desk.
#include "receipt/Document.h"
#include "receipt/Error.h"

#include "platform/Console.h"
#include "platform/DataRoot.h"
#include "platform/Modes.h"
#include "platform/Translations.h"
#include "platform/Trust.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <optional>

namespace {
using platform::complain;

// The same text answers --help and follows every command-line error on stderr.
QString usage()
{
    return QStringLiteral("使い方: harunire-receipt [--pdf ファイル]\n"
                          "\n"
                          "いまの来院記録（計算済みのもの）の領収証と明細書を、A5 判二ページで\n"
                          "既定のプリンターに印刷します。どのページにも「見本（練習用：負担率は\n"
                          "無作為に決まります）」と入ります。患者に渡さないでください。\n"
                          "\n"
                          "  --pdf ファイル  印刷せず、PDF ファイルに保存します（患者の氏名が入るので、\n"
                          "                  本人だけが読めるファイルになります）。\n"
                          "  --help          この説明を表示します。\n"
                          "  --version       バージョンを表示します。\n"
                          "\n"
                          "来院記録はデータフォルダの sa/tables.sqlite3、施術所の情報は clinic.txt から\n"
                          "読みます。データフォルダは環境変数 HARUNIRE_ROOT のフォルダ、なければ\n"
                          "$XDG_DATA_HOME/harunire（~/.local/share/harunire）です。\n"
                          "終了コード: 0 成功、1 印刷・保存できなかった、2 コマンドラインの誤り。\n");
}

// A missing default printer is reported before anything is painted, and the message points to
// --pdf as the way out.
void print(const receipt::Document& document)
{
    if (QPrinterInfo::defaultPrinter().isNull())
        throw receipt::Error(QStringLiteral("既定のプリンターがありません。--pdf ファイル で PDF に保存できます。"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(receipt::pageLayout());
    printer.setDocName(QStringLiteral("領収証・明細書"));
    // Only after render ends the painter is the job's outcome known, so the state is checked here.
    receipt::render(document, printer);
    // The job is handed over when the page painter ends, inside render.
    if (printer.printerState() == QPrinter::Error)
        throw receipt::Error(QStringLiteral(
            "プリンターに送れませんでした。プリンターの状態を確かめるか、--pdf ファイル で PDF に保存してください。"));
}

} // namespace

int main(int argc, char** argv)
{
    // A script reads this program's own messages on stderr; Qt's notes about
    // the session (no runtime folder, no display) are not for it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Warnings and debug notes are dropped; only critical and fatal messages reach the script.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            complain(message);
    });
    // Nothing is shown on a screen: the program runs where no display is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform when the application is constructed, so the offscreen setting above
    // must come first.
    QGuiApplication app(argc, argv);
    platform::installQtTranslations();
    const QStringList args = app.arguments().mid(1);

    std::optional<QString> pdf; // a file to write instead of printing
    // Arguments are handled in order: --help or --version exits at once with 0, and the first bad
    // argument exits with 2, even if a valid one follows.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--help" || args[i] == u"-h") {
            platform::write(usage(), stdout);
            return 0;
        }
        if (args[i] == u"--version") {
            platform::write(platform::versionText(QStringLiteral("harunire-receipt")), stdout);
            return 0;
        }
        // The first matching problem wins: an unknown option, then a repeated --pdf, then a
        // missing or empty file name.
        QString why;
        if (args[i] != u"--pdf")
            why = QStringLiteral("「%1」は使えません。").arg(args[i]);
        else if (pdf)
            why = QStringLiteral("--pdf は一度だけ指定できます。");
        else if (i + 1 == args.size() || args[i + 1].isEmpty())
            why = QStringLiteral("--pdf の後に保存する PDF ファイルの名前を指定してください。");
        if (why.isEmpty()) {
            // The pre-increment consumes the file name so the loop does not read it as an option.
            pdf = args[++i];
            continue;
        }
        complain(QStringLiteral("harunire-receipt: %1\n").arg(why) + usage());
        return 2;
    }

    // An untrusted data folder stops the program with 1 before any record or clinic file is read.
    if (const QString problem = platform::dataTrustProblem(); !problem.isEmpty()) {
        complain(problem);
        return 1;
    }
    try {
        // documentFor reads the clinic file and the stored records; a problem with either throws
        // an OperatorError, which is caught below.
        const receipt::Document document = receipt::documentFor(platform::databaseFolder());
        if (pdf)
            receipt::writePdf(document, *pdf);
        else
            print(document);
        // Placeholders only warn after the receipt has been printed or saved; the exit code stays
        // 0.
        if (const QStringList missing = receipt::placeholderItems(document.clinic); !missing.isEmpty())
            complain(QStringLiteral("注意: 施術所の%1が未設定のまま（「【未設定】」と）%2。%3 を書き換えてください。")
                         .arg(missing.join(u'・'),
                              pdf ? QStringLiteral("PDF に保存しました") : QStringLiteral("印刷しました"),
                              receipt::clinicFileFor(platform::databaseFolder())));
        return 0;
    } catch (const platform::OperatorError& e) {
        complain(e.message());
        return 1;
    }
}
