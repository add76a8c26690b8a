// The Debian package as a clinic installs it: built from this build, unpacked
// into a scratch root (packaging/unpack-package.sh, run once before these),
// checked with Debian's own tools, and started from its desktop entries on an
// account that never ran the programs.
#include "HelpText.h"
#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

QString packageDir()
{
    return inBuild("/package");
}
QString deb()
{
    return packageDir() + u8("/harunire.deb");
}
// The scratch root: what the package would put under /.
QString root()
{
    return packageDir() + u8("/root");
}

struct Outcome {
    int code = -1;
    QString out; // standard output and error together, in that order
};
Outcome run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {-1, program + u8(" did not start")};
    // One still running has no exit code: QProcess would report 0.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return {-1, program + u8(" did not finish")};
    }
    Outcome r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

// Every file a clinic gets. The one list to extend when a program, a help
// collection or a page is added to the installation.
std::set<QString> expectedFiles()
{
    std::set<QString> files = {
        u8("usr/bin/multisite"),
        u8("usr/bin/sprainentry"),
        u8("usr/bin/harunire-initdb"),
        u8("usr/bin/harunire-receipt"),
        u8("usr/libexec/harunire/harunire-start"),
        u8("usr/share/harunire/prices.txt"),
        u8("usr/share/applications/jp.harunire.multisite.desktop"),
        u8("usr/share/applications/jp.harunire.sprainentry.desktop"),
        u8("usr/share/metainfo/jp.harunire.feeentry.metainfo.xml"),
        u8("usr/share/doc/harunire/copyright"),
        u8("usr/share/doc/harunire/README.md"),
        u8("usr/share/doc/harunire/changelog.gz"),
    };
    for (const char* guide : {"kikyoguide", "ayameguide"}) {
        files.insert(u8("usr/libexec/harunire/%1").arg(u8(guide)));
        for (const char* collection : {"qhc", "qch"})
            files.insert(u8("usr/share/harunire/help/%1.%2").arg(u8(guide), u8(collection)));
    }
    for (const char* command : {"multisite", "sprainentry", "harunire-initdb", "harunire-receipt"}) {
        files.insert(u8("usr/share/man/man1/%1.1.gz").arg(u8(command)));
        files.insert(u8("usr/share/man/ja/man1/%1.1.gz").arg(u8(command)));
    }
    for (const char* app : {"jp.harunire.multisite", "jp.harunire.sprainentry"}) {
        files.insert(u8("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(u8(app)));
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            files.insert(u8("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(u8(app)));
    }
    return files;
}

std::set<QString> packagedFiles()
{
    std::set<QString> files;
    QDirIterator it(root(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root()).relativeFilePath(it.next()));
    return files;
}

TEST(Package, HoldsExactlyTheInstallation)
{
    const std::set<QString> expected = expectedFiles();
    const std::set<QString> packaged = packagedFiles();
    for (const QString& f : expected)
        EXPECT_TRUE(packaged.count(f)) << "missing from the package: " << f.toStdString();
    for (const QString& f : packaged)
        EXPECT_TRUE(expected.count(f)) << "not expected in the package: " << f.toStdString();
}

TEST(Package, ControlNamesVersionAndDependencies)
{
    const Outcome fields = run(u8("dpkg-deb"), {u8("--field"), deb(), u8("Package"), u8("Version"), u8("Depends")});
    ASSERT_EQ(fields.code, 0) << fields.out.toStdString();
    EXPECT_TRUE(fields.out.contains(u8("Package: harunire\n"))) << fields.out.toStdString();
    EXPECT_TRUE(fields.out.contains(u8("Version: %1\n").arg(u8(HARUNIRE_VERSION)))) << fields.out.toStdString();
    // Computed from the programs' libraries, plus what nothing links: the
    // faces the windows are laid out in, the help collections' SQL driver,
    // Qt's own texts in Japanese.
    for (const char* dependency :
         {"fonts-ipafont-gothic", "fonts-ipafont-mincho", "libqt6sql6-sqlite", "qt6-translations-l10n", "libqt6help6",
          "libqt6widgets6", "libsqlite3-0", "libc6", "libstdc++6"})
        EXPECT_TRUE(fields.out.contains(QRegularExpression(
            u8("[:,] %1( |,|$)").arg(QRegularExpression::escape(u8(dependency))), QRegularExpression::MultilineOption)))
            << dependency << " in " << fields.out.toStdString();
}

// Only maintainer scripts could reach into the accounts' data folders on
// remove or purge; the package has none, so the clinic's records stay.
TEST(Package, CarriesNoMaintainerScripts)
{
    expectBothHelpsSay("uninstall.html", help::says::uninstallKeeps);
    const Outcome control = run(u8("sh"), {u8("-c"), u8("dpkg-deb --ctrl-tarfile \"$0\" | tar -t"), deb()});
    ASSERT_EQ(control.code, 0) << control.out.toStdString();
    QStringList members = control.out.split(u'\n', Qt::SkipEmptyParts);
    members.removeAll(u8("./"));
    members.sort();
    EXPECT_EQ(members, QStringList({u8("./control"), u8("./md5sums")}));
}

TEST(Package, DebianToolsReportNothing)
{
    // By name: an entry missing from the package is a failure, not nothing to check.
    for (const char* app : {"jp.harunire.multisite", "jp.harunire.sprainentry"}) {
        const QString entry = root() + u8("/usr/share/applications/%1.desktop").arg(u8(app));
        ASSERT_TRUE(QFile::exists(entry)) << entry.toStdString();
        const Outcome r = run(u8("desktop-file-validate"), {entry});
        EXPECT_EQ(r.code, 0) << entry.toStdString();
        EXPECT_EQ(r.out.trimmed(), QString()) << r.out.toStdString();
    }

    const Outcome meta =
        run(u8("appstreamcli"),
            {u8("validate"), u8("--no-net"), root() + u8("/usr/share/metainfo/jp.harunire.feeentry.metainfo.xml")});
    EXPECT_EQ(meta.code, 0) << meta.out.toStdString();
    EXPECT_EQ(meta.out.trimmed(), u8("✔ Validation was successful.")) << meta.out.toStdString();

    // Errors and warnings fail the package; lintian's informational notes
    // (see the README's section on installing) do not.
    const Outcome lint = run(u8("lintian"), {u8("--fail-on"), u8("error,warning"), deb()});
    EXPECT_EQ(lint.code, 0) << lint.out.toStdString();
}

// Words the glossary replaced; none may come back into a Japanese page.
const char* const notInTheGlossary[] = {
    "データの場所", "データの保存場所", "体験用",    "医院", "ウィンドウ", "テーブル", "版を", "窓を", "窓で",
    "窓の",         "基本料金表",       "以前の設置"};

// Every man page says what it reads and writes, how it ends and, for the
// windows, the layouts and keys; the English ones render without a warning,
// the Japanese ones use the glossary's words.
TEST(Package, ManPagesGiveFilesExitStatusAndTheGlossarysWords)
{
    for (const char* command : {"multisite", "sprainentry", "harunire-initdb", "harunire-receipt"}) {
        for (const auto& [folder, sections] :
             {std::pair{"usr/share/man/man1", QStringList{u8(".SH FILES"), u8(".SH EXIT STATUS")}},
              std::pair{"usr/share/man/ja/man1", QStringList{u8(".SH ファイル"), u8(".SH 終了コード")}}}) {
            const QString page = root() + u8("/%1/%2.1.gz").arg(u8(folder), u8(command));
            const Outcome source = run(u8("zcat"), {page});
            ASSERT_EQ(source.code, 0) << page.toStdString();
            for (const QString& section : sections)
                EXPECT_TRUE(source.out.contains(section)) << page.toStdString() << ": " << section.toStdString();
            for (const char* word : notInTheGlossary)
                EXPECT_FALSE(source.out.contains(u8(word))) << page.toStdString() << ": " << word;
            const bool window =
                QLatin1String(command) == u8("multisite") || QLatin1String(command) == u8("sprainentry");
            for (const char* named : {"\\-\\-mode", "F1", "Ctrl+P"}) {
                EXPECT_TRUE(!window || source.out.contains(u8(named))) << page.toStdString() << ": " << named;
            }
        }
        const Outcome warnings = run(u8("sh"), {u8("-c"), u8("man --warnings -l \"$0\" 2>&1 >/dev/null"),
                                                root() + u8("/usr/share/man/man1/%1.1.gz").arg(u8(command))});
        EXPECT_EQ(warnings.out, QString()) << command;
    }
}

// Every command speaks the operator's language and names its version.
TEST(Package, EveryCommandAnswersHelpAndVersion)
{
    for (const char* path : {"usr/bin/multisite", "usr/bin/sprainentry", "usr/bin/harunire-initdb",
                             "usr/bin/harunire-receipt", "usr/libexec/harunire/harunire-start",
                             "usr/libexec/harunire/kikyoguide", "usr/libexec/harunire/ayameguide"}) {
        const QString program = root() + u'/' + u8(path);
        const QString name = QFileInfo(program).fileName();
        const Outcome version = run(program, {u8("--version")});
        EXPECT_EQ(version.code, 0) << path;
        EXPECT_EQ(version.out, u8("%1 %2\n").arg(name, u8(HARUNIRE_VERSION))) << path;
        const Outcome help = run(program, {u8("--help")});
        EXPECT_EQ(help.code, 0) << path;
        EXPECT_TRUE(help.out.startsWith(u8("使い方: %1").arg(name))) << help.out.toStdString();
    }
}

int rowsOf(const QString& file, const char* table)
{
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = u8("SELECT count(*) FROM \"%1\"").arg(u8(table)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// The entry's command line, pointed at the scratch root instead of /.
QStringList execOf(const QString& desktopFile)
{
    QSettings entry(desktopFile, QSettings::IniFormat);
    QStringList exec = entry.value(u8("Desktop Entry/Exec")).toString().split(u' ', Qt::SkipEmptyParts);
    if (!exec.isEmpty())
        exec.first() = root() + exec.first();
    return exec;
}

// An account that never ran the programs: its own home and session, no data
// folder chosen by the environment, no display. A window that comes up paints
// once, says so and ends.
QProcessEnvironment freshAccount(const QTemporaryDir& home, const QTemporaryDir& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"HARUNIRE_ROOT", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(u8(name));
    env.insert(u8("HOME"), home.path());
    env.insert(u8("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(u8("HARUNIRE_EXIT_AFTER_FIRST_PAINT"), u8("1"));
    return env;
}

// A clinic account's first start from the menu: no data folder, no terminal,
// no command run before. The entry's command makes the folder privately, with
// the database, the sample prices and the help's links, and the window comes up.
TEST(Package, FirstStartFromTheMenuSetsUpAndOpensTheWindow)
{
    for (const char* app : {"jp.harunire.multisite", "jp.harunire.sprainentry"}) {
        SCOPED_TRACE(app);
        const QStringList exec = execOf(root() + u8("/usr/share/applications/%1.desktop").arg(u8(app)));
        ASSERT_GE(exec.size(), 2);
        QTemporaryDir home, runtime;
        QProcessEnvironment env = freshAccount(home, runtime);
        env.insert(u8("QT_QPA_PLATFORM"), u8("offscreen"));

        const Outcome start = run(exec.first(), exec.mid(1), env);
        EXPECT_EQ(start.code, 0) << start.out.toStdString();
        EXPECT_TRUE(start.out.contains(u8("first paint:"))) << "no window painted: " << start.out.toStdString();

        const QString dataRoot = home.filePath(u8(".local/share/harunire"));
        const QString database = dataRoot + u8("/sa/tables.sqlite3");
        EXPECT_EQ(modeOf(dataRoot), 0700);
        EXPECT_EQ(modeOf(dataRoot + u8("/sa")), 0700);
        EXPECT_EQ(modeOf(database), 0600);
        for (const char* side : {"-wal", "-shm"}) {
            if (QFileInfo::exists(database + u8(side))) {
                EXPECT_EQ(modeOf(database + u8(side)), 0600) << side;
            }
        }
        EXPECT_EQ(rowsOf(database, "捻挫打撲基料金"), 1) << "the sample price list";
        for (const char* guide : {"kikyoguide", "ayameguide"})
            EXPECT_TRUE(QFileInfo(dataRoot + u8("/") + u8(guide)).isExecutable()) << "the help's link " << guide;
    }
}

} // namespace

// On a Wayland session the entry's command starts the window through
// XWayland, where it can be placed and raised; a second start hands over to
// the running window and ends. Run against a headless compositor.
class WaylandSession : public testing::Test {
protected:
    void SetUp() override
    {
        // Xwayland binds its socket there; a machine without an X server
        // yet has no such folder.
        if (QDir().mkdir(u8("/tmp/.X11-unix")))
            ::chmod("/tmp/.X11-unix", 01777);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(u8(name));
        env.insert(u8("XDG_RUNTIME_DIR"), runtime.path());
        compositor.setProcessEnvironment(env);
        compositor.start(u8("weston"), {u8("--backend=headless-backend.so"), u8("--xwayland"), u8("--socket=") + socket,
                                        u8("--width=1280"), u8("--height=1024"), u8("--idle-time=0"),
                                        u8("--log=") + runtime.filePath(u8("weston.log"))});
        ASSERT_TRUE(compositor.waitForStarted()) << "weston";
        const QRegularExpression listening(u8("xserver listening on display (:[0-9]+)"));
        for (int waited = 0; waited < 20000 && display.isEmpty(); waited += 100) {
            QFile log(runtime.filePath(u8("weston.log")));
            if (log.open(QIODevice::ReadOnly))
                display = listening.match(QString::fromUtf8(log.readAll())).captured(1);
            if (display.isEmpty())
                QThread::msleep(100);
        }
        ASSERT_FALSE(display.isEmpty()) << "weston gave no X display";

        session = freshAccount(home, runtime);
        session.remove(u8("HARUNIRE_EXIT_AFTER_FIRST_PAINT")); // the window stays for the second start
        session.insert(u8("XDG_SESSION_TYPE"), u8("wayland"));
        session.insert(u8("WAYLAND_DISPLAY"), socket);
        session.insert(u8("DISPLAY"), display);
    }
    void TearDown() override
    {
        for (QProcess* p : {&window, &compositor}) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    // The X windows of class multisite on the XWayland display.
    int xWindows() const
    {
        const Outcome tree = run(u8("xwininfo"), {u8("-display"), display, u8("-root"), u8("-tree")});
        return static_cast<int>(tree.out.count(u8("(\"multisite\" ")));
    }

    QTemporaryDir runtime, home;
    const QString socket = u8("harunire-test");
    QString display;
    QProcess compositor, window;
    QProcessEnvironment session;
};

TEST_F(WaylandSession, TheWindowRunsThroughXWaylandAndASecondStartHandsOver)
{
    const QStringList exec = execOf(root() + u8("/usr/share/applications/jp.harunire.multisite.desktop"));
    ASSERT_GE(exec.size(), 2);
    window.setProcessEnvironment(session);
    window.start(exec.first(), exec.mid(1));
    ASSERT_TRUE(window.waitForStarted());
    int shown = 0;
    for (int waited = 0; waited < 20000 && shown == 0; waited += 200) {
        shown = xWindows();
        if (shown == 0)
            QThread::msleep(200);
    }
    ASSERT_EQ(shown, 1) << "no window on XWayland";

    const Outcome second = run(exec.first(), exec.mid(1), session);
    EXPECT_EQ(second.code, 0) << second.out.toStdString();
    EXPECT_EQ(xWindows(), 1) << "a second window opened";
    EXPECT_EQ(window.state(), QProcess::Running) << "the running window ended";
}

// A home whose data folder cannot be made: the entry's command says where and
// why (in its box on a desktop, on standard error here, without a display)
// and opens no window over a database that is not there.
TEST(Package, AFolderThatCannotBeMadeIsReported)
{
    const QStringList exec = execOf(root() + u8("/usr/share/applications/jp.harunire.sprainentry.desktop"));
    ASSERT_GE(exec.size(), 2);
    QTemporaryDir home, runtime;
    QFile blocker(home.filePath(u8(".local")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Outcome start = run(exec.first(), exec.mid(1), freshAccount(home, runtime));
    EXPECT_EQ(start.code, 1);
    EXPECT_TRUE(start.out.contains(home.filePath(u8(".local/share/harunire")))) << start.out.toStdString();
    EXPECT_TRUE(start.out.contains(u8("「%1」がフォルダではなくファイルです").arg(blocker.fileName())))
        << start.out.toStdString();
    EXPECT_FALSE(start.out.contains(u8("first paint:"))) << "a window opened";
}
