// The desktop entries' command: its set-up of the data folder (through the
// real harunire-initdb of this build) and its choice of display.
#include "HelpText.h"
#include "TestHelpers.h"
#include "packaging/Desk.h"
#include "packaging/Launcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class LauncherSetUp : public testing::Test {
protected:
    void SetUp() override { qputenv("HARUNIRE_ROOT", m_root.toUtf8()); }
    void TearDown() override { qunsetenv("HARUNIRE_ROOT"); }
    // Changes the root both in the environment that the code under test reads and in m_root.
    void useRoot(const QString& root)
    {
        m_root = root;
        qputenv("HARUNIRE_ROOT", root.toUtf8());
    }

    QTemporaryDir dir;
    // Member order matters here: dir is declared first, so it is constructed before this path is
    // built from it.
    QString m_root = dir.filePath(u8("harunire"));
};

// The name on the visit record as the next start would read it; `setName` stores one first.
QString storedName(const QString& file, const char* setName = nullptr)
{
    sqlite3* db = nullptr;
    QString name = u8("<unreadable>");
    // Opens read-write without the create flag, so a missing file yields <unreadable> instead of a
    // new empty database.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // INSERT OR REPLACE on rowid 1 stores the name whether or not a row already exists.
        if (setName)
            sqlite3_exec(db,
                         u8("INSERT OR REPLACE INTO \"料金\" (rowid, \"氏名\") VALUES (1, '%1')")
                             .arg(u8(setName))
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT \"氏名\" FROM \"料金\" WHERE rowid = 1", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // Close runs even after a failed open, because sqlite3_open_v2 can still hand back a handle
    // that must be released.
    sqlite3_close(db);
    return name;
}

TEST_F(LauncherSetUp, MakesAMissingFolderReadyAndLeavesAReadyOneAlone)
{
    const QString file = m_root + u8("/sa/tables.sqlite3");
    EXPECT_EQ(packaging::setUpDataFolder(inBuild("/tools/harunire-initdb")), QString());
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_EQ(storedName(file, "山田"), u8("山田"));
    EXPECT_EQ(packaging::setUpDataFolder(inBuild("/tools/harunire-initdb")), QString());
    // The name written between the two calls survives only if the second call left the database as
    // it was.
    EXPECT_EQ(storedName(file), u8("山田")) << "a ready database was made again";
}

// Started from the menu nobody sees a terminal: the message must say where
// and why on its own.
TEST_F(LauncherSetUp, SaysWhereAndWhyAFolderCannotBeMade)
{
    // An empty file stands where a folder is needed. The two roots put it at a parent of the data
    // folder and at the data folder itself.
    const QString file = dir.filePath(u8("share"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        const char* what;
        QString root;
    } cases[] = {
        {"a file where a folder of the path should be", file + u8("/harunire")},
        {"a file where the data folder should be", file},
    };
    for (const Case& c : cases) {
        useRoot(c.root);
        const QString message = packaging::setUpDataFolder(inBuild("/tools/harunire-initdb"));
        EXPECT_TRUE(message.contains(c.root)) << c.what << ": " << message.toStdString();
        // The message must name the root that was asked for and also the file that blocks it.
        EXPECT_TRUE(message.contains(u8("「%1」がフォルダではなくファイルです").arg(file)))
            << c.what << ": " << message.toStdString();
    }
}

TEST_F(LauncherSetUp, AMissingToolIsReportedNotIgnored)
{
    // With no tool path, setUpDataFolder must report the missing tool and must not make the root.
    const QString message = packaging::setUpDataFolder(QString());
    EXPECT_TRUE(message.contains(u8("harunire-initdb が見つかりません"))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(m_root));
}

// A window of the desk on a session of its own (a stand-in program holding
// the lock and serving its class), and this process's start on the same session.
class LauncherDesk : public testing::Test {
protected:
    void SetUp() override
    {
        // A private runtime folder keeps the holder's lock and socket apart from those of the real
        // session.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("XDG_ACTIVATION_TOKEN", "token-from-the-menu");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The holder gets no activation token of its own, so any token it reports being raised
        // with can only come from this process.
        env.remove(u8("XDG_ACTIVATION_TOKEN"));
        // The offscreen platform lets the holder run without a display.
        env.insert(u8("QT_QPA_PLATFORM"), u8("offscreen"));
        holder.setProcessEnvironment(env);
    }
    void TearDown() override
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_ACTIVATION_TOKEN");
        holder.kill();
        holder.waitForFinished();
    }
    // Waits until the holder has said `line`.
    bool said(const QString& line)
    {
        QElapsedTimer clock;
        clock.start();
        // Waits in 50 ms steps and keeps everything heard, giving up after ten seconds. The line
        // counts only as a whole line of output, not as part of one.
        while (!heard.split(u'\n').contains(line) && !clock.hasExpired(10000)) {
            holder.waitForReadyRead(50);
            heard += QString::fromUtf8(holder.readAllStandardOutput());
        }
        return heard.split(u'\n').contains(line);
    }

    QTemporaryDir runtime;
    QProcess holder;
    QString heard;
};

TEST_F(LauncherDesk, NamesTheOtherOpenWindowAndBringsItForwardWithTheMenusToken)
{
    expectBothHelpsSay("one.html", help::says::oneProgram);
    // The holder takes the lock for the window class TForm6; the test waits for it to report this
    // before asking.
    holder.start(inBuild("/tests/prog_instance_probe"), {u8("TForm6")});
    ASSERT_TRUE(said(u8("acquired")));

    const QString message = packaging::otherWindowOpen(u8("multisite"));
    EXPECT_TRUE(message.contains(u8("「捻挫・打撲・挫傷入力」の画面が開いています"))) << message.toStdString();
    EXPECT_TRUE(message.contains(u8("「多部位入力」を開くには"))) << message.toStdString();
    // The holder must report being raised with the token this process was started with.
    EXPECT_TRUE(said(u8("raised token-from-the-menu"))) << heard.toStdString();

    // Its own window open is the window's own start to raise, as always.
    EXPECT_EQ(packaging::otherWindowOpen(u8("sprainentry")), QString());

    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(packaging::otherWindowOpen(u8("multisite")), QString()) << "a socket left by a dead window";
}

// The launcher's folder decides its layout, and only that layout is looked
// in: a bin/ that happens to sit two folders up from a build tree may be
// anybody's.
TEST(LauncherPrograms, AreLookedForOnlyWhereTheLauncherReallyIs)
{
    QTemporaryDir dir;
    const auto program = [&](const char* path) {
        const QString file = dir.filePath(u8(path));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        EXPECT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        return file;
    };
    // Every candidate is an owner-executable script, so only the lookup rule decides which one is
    // found.
    for (const char* path : {"usr/bin/multisite", "usr/libexec/multisite/multisite", "build/multisite/multisite",
                             "build/tools/harunire-initdb", "bin/multisite", "bin/sprainentry", "bin/harunire-initdb",
                             "opt/libexec/sprainentry/sprainentry"})
        program(path);
    const struct {
        const char* what;
        const char* launcherDir;
        const char* name;
        const char* found; // empty: none
    } cases[] = {
        {"installed", "usr/libexec/harunire", "multisite", "usr/bin/multisite"},
        {"installed, the build tree's shape beside it ignored", "opt/libexec/harunire", "sprainentry", ""},
        {"a build tree with a bin/ two folders up", "build/packaging", "multisite", "build/multisite/multisite"},
        {"a build tree's tool", "build/packaging", "harunire-initdb", "build/tools/harunire-initdb"},
        {"a build tree without the program", "build/packaging", "sprainentry", ""},
        {"neither layout", "a/b", "multisite", ""},
    };
    // All cases share one tree, so each expectation also shows that the programs of the other
    // layout were passed over.
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(u8(c.launcherDir))));
        const QString expected = *c.found ? dir.filePath(u8(c.found)) : QString();
        EXPECT_EQ(packaging::findProgram(dir.filePath(u8(c.launcherDir)), u8(c.name)), expected) << c.what;
    }
}

TEST(LauncherPlatform, RunsThroughXWaylandOnWaylandSessionsOnly)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> env;
        const char* platform;
    } cases[] = {
        {"an X11 session", {{"DISPLAY", ":0"}}, ""},
        {"a Wayland session with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
        {"a Wayland session told by its type", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, "xcb"},
        {"a Wayland session without XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        {"the user's own choice",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         ""},
        {"no display at all", {}, ""},
    };
    for (const Case& c : cases) {
        // Each environment starts empty and holds only the listed variables, so the test's own
        // session cannot sway the choice.
        QProcessEnvironment env;
        for (const auto& [name, value] : c.env)
            env.insert(u8(name), u8(value));
        // In these cases xcb is chosen only for a Wayland session that also has DISPLAY and no
        // platform set by the user; every other case gets an empty result.
        EXPECT_EQ(packaging::platformFor(env), u8(c.platform)) << c.what;
    }
}

} // namespace
