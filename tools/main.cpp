// harunire-initdb: creates the data folder's database, or loads a clinic's
// own price list into it.
#include "platform/DataRoot.h"
#include "platform/Modes.h"
#include "receipt/Clinic.h"
#include "tables/Error.h"
#include "tools/ImportCommand.h"
#include "tools/InitDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {
void say(const QString& text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
}
void complain(const QString& text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
}

const char* const kUsage = "使い方: harunire-initdb [--prices ファイル] [--clinic ファイル]\n"
                           "        harunire-initdb --import フォルダ [--dry-run] [--replace]\n"
                           "\n"
                           "<データの場所>/sa/tables.sqlite3 に料金、料金2、捻挫打撲基料金の三つの表を作ります\n"
                           "(基料金は同梱の見本の料金表)。すでにあるデータベースには手を触れません。\n"
                           "<データの場所>/kikyoguide と ayameguide に何もなければ、ヘルプのプログラムへの\n"
                           "リンクを作ります。\n"
                           "\n"
                           "  --prices ファイル  医院の料金表(書式は同梱の prices.txt と同じ)を基料金に\n"
                           "                     読み込みます。データベースがなければ先に作ります。\n"
                           "  --clinic ファイル  領収書に印字する施術所の名称・住所・電話番号(書式は README)を\n"
                           "                     <データの場所>/clinic.txt に入れます。指定がなく clinic.txt も\n"
                           "                     なければ、書き入れるための見本を作ります。\n"
                           "\n"
                           "  --import フォルダ  以前のインストールのデータフォルダにある Paradox の三つの表\n"
                           "                     (料金.DB、料金2.DB、捻挫打撲基料金.DB)を読み取り専用で開き、\n"
                           "                     一つのトランザクションで取り込みます。\n"
                           "  --dry-run          --import が書き込む内容と今の記録との違いを項目ごとに示し、\n"
                           "                     何も変えません。\n"
                           "  --replace          データベースにすでにある記録を --import で置き換えます。\n"
                           "\n"
                           "  --help             この説明を表示します。\n"
                           "  --version          版を表示します。\n"
                           "\n"
                           "<データの場所> は環境変数 HARUNIRE_ROOT、なければ $XDG_DATA_HOME/harunire\n"
                           "(~/.local/share/harunire)です。\n";
// The windows' "ヘルプ" starts <root>/kikyoguide and <root>/ayameguide.
void linkHelp()
{
    for (const QString& link : tools::linkHelpPrograms(platform::dataRoot(), QCoreApplication::applicationDirPath()))
        say(QStringLiteral("ヘルプのリンクを作りました: %1").arg(link));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString pricesFile;
    QString clinicFile;
    tools::ImportOptions import;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--help" || args[i] == u"-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (args[i] == u"--version") {
            std::fputs(platform::versionText(QStringLiteral("harunire-initdb")).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (args[i] == u"--prices" && i + 1 < args.size()) {
            pricesFile = args[++i];
            continue;
        }
        if (args[i] == u"--clinic" && i + 1 < args.size()) {
            clinicFile = args[++i];
            continue;
        }
        if (args[i] == u"--import" && i + 1 < args.size()) {
            import.source = args[++i];
            continue;
        }
        if (args[i] == u"--dry-run" || args[i] == u"--replace") {
            (args[i] == u"--dry-run" ? import.dryRun : import.replace) = true;
            continue;
        }
        std::fputs(kUsage, stderr);
        return 2;
    }
    if ((import.dryRun || import.replace) && import.source.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const QString folder = platform::databaseFolder();
    const QString file = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("tables.sqlite3")));
    if (!import.source.isEmpty()) {
        QTextStream out(stdout), err(stderr);
        import.folder = folder;
        return tools::runImport(import, out, err);
    }
    try {
        if (pricesFile.isEmpty()) {
            if (tools::createDatabase(folder))
                say(QStringLiteral("%1 を作りました。").arg(file));
            else
                say(QStringLiteral("%1 はすでにあります。何も変えていません。").arg(file));
        } else {
            QFile in(pricesFile);
            if (!in.open(QIODevice::ReadOnly)) {
                complain(QStringLiteral("%1 を読めません。").arg(pricesFile));
                return 1;
            }
            tools::loadPrices(folder, tools::parsePrices(QString::fromUtf8(in.readAll()), pricesFile));
            say(QStringLiteral("%1 を %2 に読み込みました。").arg(pricesFile, file));
        }
        const QString clinic = receipt::clinicFileFor(folder);
        if (!clinicFile.isEmpty()) {
            receipt::installClinicFile(clinic, clinicFile);
            say(QStringLiteral("施術所の情報 %1 を %2 に入れました。")
                    .arg(clinicFile, QDir::toNativeSeparators(clinic)));
        } else if (receipt::createClinicFile(clinic)) {
            say(QStringLiteral("施術所の情報ファイル %1 を作りました。名称・住所・電話番号を書き入れてください。")
                    .arg(QDir::toNativeSeparators(clinic)));
        }
        linkHelp();
        return 0;
    } catch (const tables::Error& e) {
        complain(e.message());
        return 1;
    }
}
