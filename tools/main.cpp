// harunire-initdb: creates the data folder's database, loads or exports a
// clinic's price list, installs its clinic file, imports an earlier
// installation's tables, and links the help programs into the data root.
#include "platform/Console.h"
#include "platform/DataRoot.h"
#include "platform/Modes.h"
#include "platform/PrivateFile.h"
#include "platform/SingleInstance.h"
#include "platform/Trust.h"
#include "receipt/Clinic.h"
#include "tables/Database.h"
#include "tables/Error.h"
#include "tables/Schema.h"
#include "tools/ImportCommand.h"
#include "tools/InitDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {
using platform::complain;
using platform::say;

// Printed whole to stdout by --help and to stderr after every command-line error; the exit codes
// it lists are the values main returns: 0, 1 from a failed step, 2 from usageError.
const char* const usageText =
    "使い方: harunire-initdb [--prices ファイル] [--clinic ファイル]\n"
    "        harunire-initdb --export-prices [ファイル]\n"
    "        harunire-initdb --import フォルダ [--dry-run] [--replace]\n"
    "        harunire-initdb --backup [ファイル]\n"
    "        harunire-initdb --restore ファイル\n"
    "\n"
    "データフォルダの sa/tables.sqlite3 に料金、料金2、捻挫打撲基料金の三つの表を作ります\n"
    "（捻挫打撲基料金には見本の料金表が入ります）。すでにあるデータベースはそのまま使い、\n"
    "中身には手を触れません。データフォルダの kikyoguide と ayameguide（ヘルプへの\n"
    "リンク）と clinic.txt（施術所の情報の雛形）は、ないときだけ作ります。\n"
    "受付のアカウントで実行してください（データフォルダはアカウントごとです）。\n"
    "\n"
    "  --prices ファイル       施術所の料金表（書式は見本の料金表と同じ）を読み込みます。\n"
    "                          データベースがなければ先に作ります。\n"
    "  --export-prices [ファイル]\n"
    "                          いまの料金表を --prices の書式でファイルに書き出します\n"
    "                          （ファイルを省くと標準出力）。\n"
    "  --clinic ファイル       領収証に印刷する施術所の名称・住所・電話番号（書式は\n"
    "                          man harunire-initdb）を確かめて、データフォルダの\n"
    "                          clinic.txt に入れます。\n"
    "  --import フォルダ       以前のインストールのデータフォルダにある Paradox の表\n"
    "                          （料金.DB、料金2.DB、捻挫打撲基料金.DB）を読み取り専用で開き、\n"
    "                          まとめて一度に取り込みます。\n"
    "  --dry-run               --import で入る内容と、いまの記録との違いを項目ごとに\n"
    "                          表示するだけで、何も変えません。\n"
    "  --replace               すでに記録があっても --import で置き換えます。\n"
    "  --backup [ファイル]     画面を開いたままでもデータベースの写しを作り、検査してから\n"
    "                          そのパスを表示します（ファイルを省くと\n"
    "                          データフォルダの backup/tables-年月日-時分秒.sqlite3）。\n"
    "  --restore ファイル      バックアップからデータベースを復元します。どちらの画面も\n"
    "                          閉じてから実行してください。いまのデータベースは先に\n"
    "                          データフォルダの backup に残します。\n"
    "  --help                  この説明を表示します。\n"
    "  --version               バージョンを表示します。\n"
    "\n"
    "データフォルダは環境変数 HARUNIRE_ROOT のフォルダ、なければ $XDG_DATA_HOME/harunire\n"
    "（~/.local/share/harunire）です。\n"
    "終了コード: 0 成功、1 できなかった（理由は標準エラー出力）、2 コマンドラインの誤り。\n";

// A bad command line: what is wrong, then how it is used.
int usageError(const QString& why)
{
    // The reason comes first, then the whole usage text, both on stderr; main returns the 2
    // unchanged as the exit code.
    complain(QStringLiteral("harunire-initdb: ") + why + u'\n');
    platform::write(QString::fromUtf8(usageText), stderr);
    return 2;
}

// Why a file cannot be read, in the operator's words; the system's own text
// where none of these is the reason.
QString whyUnreadable(const QString& path, const QString& systemText)
{
    // The order matters: a folder exists and may be readable, so it is named before the other
    // checks, and a missing path is reported before permissions because QFileInfo::isReadable is
    // also false for a path that does not exist.
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("ファイルではなくフォルダです。");
    if (!info.exists())
        return QStringLiteral("ファイルがありません。");
    if (!info.isReadable())
        return QStringLiteral("読む権限がありません。");
    return systemText;
}

// The windows' "ヘルプ" starts <root>/kikyoguide and <root>/ayameguide.
void linkHelp()
{
    // Each path the call returns is announced as a link that was made.
    for (const QString& link : tools::linkHelpPrograms(platform::dataRoot(), QCoreApplication::applicationDirPath()))
        say(QStringLiteral("ヘルプのリンクを作りました: %1").arg(link));
}

// Modes are the operator's to change: say what is exposed and how to fix it.
void warnExposure(const QString& folder)
{
    // Each warning goes to stderr, but the run still ends with exit code 0.
    for (const QString& line : tools::exposureWarnings(platform::dataRoot(), folder))
        complain(line);
}

// The price list as --prices reads it, to `file` or, when empty, stdout.
// A file appears whole or not at all.
int exportPrices(const QString& folder, const QString& file)
{
    // Written as UTF-8, the same encoding main decodes a --prices file with, so the output can be
    // read back with --prices.
    const QByteArray text = tools::exportPrices(folder).toUtf8();
    if (file.isEmpty()) {
        // Only the flush result decides the exit code, so a failure that surfaces when stdout is
        // flushed ends in 1 instead of 0.
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // An empty reason means the file was written; any other text is shown after the path, and the
    // exit code is 1.
    if (const QString why = platform::writePrivateFile(file, text); !why.isEmpty()) {
        complain(QStringLiteral("%1 に書き込めません: %2").arg(file, why));
        return 1;
    }
    return 0;
}

int backup(const QString& folder, const QString& file)
{
    tables::Database db(folder);
    // backupNow picks its own path and returns it; backupTo writes to the given path, and the
    // comma expression yields that same path, so both branches give the path to announce.
    const QString made = file.isEmpty() ? db.backupNow() : (db.backupTo(file), file);
    say(QStringLiteral("バックアップを作りました: %1").arg(QDir::toNativeSeparators(made)));
    return 0;
}

// The desk's lock keeps both windows shut while the database is replaced.
int restore(const QString& folder, const QString& file)
{
    // The lock lives until restore returns, so it is held throughout restoreFrom; if it cannot be
    // taken, the function returns 1 before the database is opened.
    platform::SingleInstance desk(QStringLiteral("harunire-initdb"));
    if (!desk.acquire()) {
        complain(QStringLiteral("画面（multisite か sprainentry）が開いています。閉じてからもう一度実行してください。"
                                "何も変更していません。"));
        return 1;
    }
    tables::Database db(folder);
    // An empty path means nothing was kept, and that line is then not printed.
    const QString kept = db.restoreFrom(file);
    if (!kept.isEmpty())
        say(QStringLiteral("それまでのデータベースを %1 に残しました。").arg(QDir::toNativeSeparators(kept)));
    say(QStringLiteral("%1 から %2 を復元しました。").arg(file, QDir::toNativeSeparators(db.path())));
    return 0;
}

void installClinic(const QString& folder, const QString& clinicFile)
{
    // With --clinic the given file is installed; without it, createClinicFile reports true only
    // when it made a file, so an existing clinic.txt stays as it is and nothing is said.
    const QString clinic = receipt::clinicFileFor(folder);
    if (!clinicFile.isEmpty()) {
        receipt::installClinicFile(clinic, clinicFile);
        say(QStringLiteral("施術所の情報 %1 を %2 に入れました。").arg(clinicFile, QDir::toNativeSeparators(clinic)));
    } else if (receipt::createClinicFile(clinic)) {
        say(QStringLiteral("施術所の情報ファイル %1 を作りました。名称・住所・電話番号を書き入れてください。")
                .arg(QDir::toNativeSeparators(clinic)));
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name.
    const QStringList args = app.arguments().mid(1);
    QString pricesFile;
    QString clinicFile;
    // nullopt means the option was not given; an empty string means it was given without a file
    // (stdout for export, the default backup path for backup).
    std::optional<QString> exportFile;
    std::optional<QString> backupFile;
    QString restoreFile;
    tools::ImportOptions import;
    // Arguments are handled left to right and the first unknown one ends the run with code 2, so
    // --help prints only if everything before it parsed.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--help" || args[i] == u"-h") {
            platform::write(QString::fromUtf8(usageText), stdout);
            return 0;
        }
        if (args[i] == u"--version") {
            platform::write(platform::versionText(QStringLiteral("harunire-initdb")), stdout);
            return 0;
        }
        // The options that take a file or folder, and what it names.
        const std::pair<const char*, QString*> valued[] = {{"--prices", &pricesFile},
                                                           {"--clinic", &clinicFile},
                                                           {"--import", &import.source},
                                                           {"--restore", &restoreFile}};
        bool taken = false;
        for (const auto& [option, value] : valued) {
            if (args[i] != QLatin1String(option))
                continue;
            // A missing or empty value is an error, e.g. "--prices" as the last argument; a value
            // that starts with '-' is still taken as given.
            if (i + 1 == args.size() || args[i + 1].isEmpty())
                return usageError(QStringLiteral("%1 の後にファイルまたはフォルダを指定してください。").arg(args[i]));
            *value = args[++i];
            taken = true;
        }
        if (taken)
            continue;
        // A second --export-prices falls through to the unknown-option error; the next argument is
        // taken as the file only if it does not start with '-', so "--export-prices --backup"
        // leaves the file empty.
        if (args[i] == u"--export-prices" && !exportFile) {
            exportFile = i + 1 < args.size() && !args[i + 1].startsWith(u'-') ? args[++i] : QString();
            continue;
        }
        if (args[i] == u"--backup" && !backupFile) {
            backupFile = i + 1 < args.size() && !args[i + 1].startsWith(u'-') ? args[++i] : QString();
            continue;
        }
        if (args[i] == u"--dry-run" || args[i] == u"--replace") {
            (args[i] == u"--dry-run" ? import.dryRun : import.replace) = true;
            continue;
        }
        // Positional arguments end up here too.
        return usageError(QStringLiteral("「%1」は使えません。").arg(args[i]));
    }
    const bool importing = !import.source.isEmpty();
    const bool restoring = !restoreFile.isEmpty();
    // When both flags are given without --import, the message names --dry-run.
    if ((import.dryRun || import.replace) && !importing)
        return usageError(
            QStringLiteral("%1 は --import と一緒に使います。").arg(import.dryRun ? u"--dry-run" : u"--replace"));
    // Each of --export-prices, --import, --backup and --restore is a command
    // of its own: what it would leave unread must not pass as done.
    QStringList commands;
    // Collected in this fixed order, so "--backup x --export-prices" is reported as
    // "--export-prices と --backup" whatever order they were typed in.
    for (const auto& [given, option] :
         {std::pair{exportFile.has_value(), "--export-prices"}, std::pair{importing, "--import"},
          std::pair{backupFile.has_value(), "--backup"}, std::pair{restoring, "--restore"}})
        if (given)
            commands << QString::fromLatin1(option);
    if (commands.size() > 1)
        return usageError(QStringLiteral("%1 と %2 は一緒に使えません。").arg(commands[0], commands[1]));
    // --prices and --clinic belong only to the plain create run; when both are given, --prices is
    // named.
    if (commands.size() == 1 && (!pricesFile.isEmpty() || !clinicFile.isEmpty()))
        return usageError(QStringLiteral("%1 と %2 は一緒に使えません。")
                              .arg(commands[0], pricesFile.isEmpty() ? u"--clinic" : u"--prices"));

    // Nothing is created, read or linked in a data folder another account
    // could change.
    if (const QString problem = platform::dataTrustProblem(); !problem.isEmpty()) {
        // This runs before databaseFolder is computed, so a failing check returns 1 without
        // touching the folder.
        complain(problem);
        return 1;
    }
    const QString folder = platform::databaseFolder();
    // Used only in messages, with native separators.
    const QString file = QDir::toNativeSeparators(tables::Database::pathIn(folder));
    // The import returns runImport's exit code directly, outside the try block below, and reports
    // through its own streams.
    if (importing) {
        QTextStream out(stdout), err(stderr);
        import.folder = folder;
        return tools::runImport(import, out, err);
    }
    // An OperatorError from any branch becomes a message on stderr and exit code 1.
    try {
        if (exportFile)
            return exportPrices(folder, *exportFile);
        if (backupFile)
            return backup(folder, *backupFile);
        if (restoring)
            return restore(folder, restoreFile);
        if (pricesFile.isEmpty()) {
            // createDatabase returns false when a database already exists, which is left as it is.
            if (tools::createDatabase(folder))
                say(QStringLiteral("データベース %1 を作りました。").arg(file));
            else
                say(QStringLiteral("データベース %1 はすでにあります。中身はそのまま使います。").arg(file));
        } else {
            QFile in(pricesFile);
            // The open error is rephrased by whyUnreadable when the path is a folder, missing or
            // unreadable.
            if (!in.open(QIODevice::ReadOnly)) {
                complain(QStringLiteral("料金表のファイル %1 を読めません: %2")
                             .arg(pricesFile, whyUnreadable(pricesFile, in.errorString())));
                return 1;
            }
            // The file is read whole as UTF-8; its name goes to the parser for the parser's
            // messages.
            tools::loadPrices(folder, tools::parsePrices(QString::fromUtf8(in.readAll()), pricesFile));
            say(QStringLiteral("料金表 %1 をデータベース %2 に読み込みました。").arg(pricesFile, file));
        }
        // The clinic file, the help links and the exposure warnings run after both the create path
        // and the --prices path, in that order.
        installClinic(folder, clinicFile);
        linkHelp();
        warnExposure(folder);
        return 0;
    } catch (const platform::OperatorError& e) {
        complain(e.message());
        return 1;
    }
}
