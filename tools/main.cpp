// harunire-initdb: creates the data folder's database, or loads a clinic's
// own price list into it.
#include "platform/DataRoot.h"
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

const char* const kUsage = "Usage: harunire-initdb [--prices FILE] [--clinic FILE]\n"
                           "       harunire-initdb --import DIR [--dry-run] [--replace]\n"
                           "\n"
                           "Creates <root>/sa/tables.sqlite3 with the fee table, the extra-fee table and\n"
                           "the base-fee table (one record of the shipped sample price list). An existing\n"
                           "database is left as it is. Links <root>/kikyoguide and <root>/ayameguide to\n"
                           "the help programs where nothing is at those paths yet.\n"
                           "\n"
                           "  --prices FILE  load the clinic's own price list (format: data/prices.txt)\n"
                           "                 into the base-fee record, creating the database if needed.\n"
                           "  --clinic FILE  install the clinic's name, address and phone for receipts\n"
                           "                 (format: README) as <root>/clinic.txt. Without it, a\n"
                           "                 clinic.txt of placeholders is created when there is none.\n"
                           "\n"
                           "  --import DIR   import the three Paradox tables (料金.DB, 料金2.DB,\n"
                           "                 捻挫打撲基料金.DB) of an earlier installation's data folder\n"
                           "                 DIR, read-only, in one transaction.\n"
                           "  --dry-run      list field by field what --import would store and what\n"
                           "                 differs from the current records; change nothing.\n"
                           "  --replace      let --import replace records the database already holds.\n"
                           "\n"
                           "<root> is $HARUNIRE_ROOT if set, else $XDG_DATA_HOME/harunire\n"
                           "(~/.local/share/harunire).\n";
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
                say(QStringLiteral("created %1").arg(file));
            else
                say(QStringLiteral("%1 already exists; nothing changed").arg(file));
        } else {
            QFile in(pricesFile);
            if (!in.open(QIODevice::ReadOnly)) {
                complain(QStringLiteral("cannot read %1").arg(pricesFile));
                return 1;
            }
            tools::loadPrices(folder, tools::parsePrices(QString::fromUtf8(in.readAll()), pricesFile));
            say(QStringLiteral("loaded %1 into %2").arg(pricesFile, file));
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
