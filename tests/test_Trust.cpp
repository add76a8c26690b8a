// The trust rule as another account meets it: planted data roots, `sa`
// folders, databases, help programs and session folders are refused with
// their messages, run as the operator; the planted database is untouched and
// the planted program never runs.
#include "TwoAccountsFixture.h"

#include "platform/Help.h"
#include "platform/Trust.h"

#include <QThread>

namespace {

// Plants data roots, `sa` folders, databases, help programs and session folders that another
// account made or could change, then checks, as the operator, that each is refused and nothing
// planted is used. PlantedRoots builds each root under otherFolder(), home() or shared(). Each
// case's arrange lambda returns the root, and its says lambda gives the text every program must
// print for it. HelpTrust calls platform::startHelp inside runAs with a launcher that only records
// paths, so the decision is checked without starting anything. RuntimeFolders points
// XDG_RUNTIME_DIR and TMPDIR at untrusted folders while the other account holds an flock in its
// own folder, and expects the first probe to acquire the lock and the second to find it busy.
class PlantedRoots : public TwoAccountsFixture {
protected:
    // A real database of the given owner and mode at <root>/sa/tables.sqlite3.
    void plantDatabase(const QString& root, const Account& sa, int saMode, const Account& file, int fileMode) const
    {
        // An ASSERT in this void helper returns only from the helper, so a failed step skips the
        // rest of the planting and lets the caller's body go on.
        ASSERT_TRUE(QDir().mkpath(root + u8("/sa")));
        const QString database = root + u8("/sa/tables.sqlite3");
        // The database is a copy of the fixture's db.file(), so every planted root holds a real
        // database whose bytes can be fingerprinted before and after the programs run.
        ASSERT_TRUE(QFile::copy(db.file(), database));
        ASSERT_TRUE(giveTo(database, file, fileMode));
        ASSERT_TRUE(giveTo(root + u8("/sa"), sa, saMode));
    }
    // A help program of the other account's at <root>/kikyoguide that leaves
    // a mark when it runs.
    QString plantScript(const QString& root) const
    {
        const QString script = root + u8("/kikyoguide");
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script only touches mark(), so if any program ever starts it, the file appears and
        // the test body's check on mark() fails; encodeName gives the path in local 8-bit form
        // inside single quotes for the shell.
        f.write("#!/bin/sh\ntouch '" + QFile::encodeName(mark()) + "'\n");
        f.close();
        // Mode 0777 makes the script executable by anyone, so a refusal cannot come merely from
        // the script lacking execute permission.
        EXPECT_TRUE(giveTo(script, otherAccount, 0777));
        return script;
    }
    QString mark() const { return QDir(shared()).filePath(QStringLiteral("ran")); }
};

TEST_F(PlantedRoots, EveryProgramRefusesWithTheMessageAndTouchesNothing)
{
    // One way a data root can go wrong: `what` names it in traces, arrange builds it and returns
    // its path, and says gives the text expected on standard error.
    struct Case {
        const char* what;
        std::function<QString()> arrange; // returns the data root
        std::function<QString(const QString& root)> says;
    };
    const Case cases[] = {
        {"a data root another account made",
         [&] {
             // Root, sa, database and script all belong to the other account and are open to all;
             // the message expected names otherFolder(), not the root below it.
             const QString root = otherFolder() + u8("/harunire");
             plantDatabase(root, otherAccount, 0777, otherAccount, 0666);
             plantScript(root);
             EXPECT_TRUE(giveTo(root, otherAccount, 0777));
             return root;
         },
         [&](const QString&) { return u8("%1 は別のアカウント").arg(otherFolder()); }},
        {"the operator's data root open to all",
         [&] {
             // Everything is the operator's with private modes except the root itself at 0777, so
             // the expected text is the chmod go-w command quoting the root.
             const QString root = home() + u8("/open");
             plantDatabase(root, operatorAccount, 0700, operatorAccount, 0600);
             EXPECT_TRUE(giveTo(root, operatorAccount, 0777));
             return root;
         },
         [](const QString& root) { return u8("「chmod go-w '%1'」").arg(root); }},
        {"an sa folder of another account's in the operator's root",
         [&] {
             // The root is the operator's and private, but sa and the database inside it are the
             // other account's, so the message names <root>/sa.
             const QString root = home() + u8("/othersa");
             plantDatabase(root, otherAccount, 0755, otherAccount, 0644);
             EXPECT_TRUE(giveTo(root, operatorAccount, 0700));
             return root;
         },
         [](const QString& root) { return u8("%1/sa は別のアカウント").arg(root); }},
        {"a database others can write",
         [&] {
             // Root and sa are private to the operator and only the database file is loose at
             // 0666, so the chmod advice names the file itself.
             const QString root = home() + u8("/loosedb");
             plantDatabase(root, operatorAccount, 0700, operatorAccount, 0666);
             EXPECT_TRUE(giveTo(root, operatorAccount, 0700));
             return root;
         },
         [](const QString& root) { return u8("「chmod go-w '%1/sa/tables.sqlite3'」").arg(root); }},
        {"a data root below a folder another account can write",
         [&] {
             // Root, sa and database are the operator's and private; only shared() above them is
             // writable by others, and the message names shared() and its owner.
             const QString root = shared() + u8("/harunire");
             plantDatabase(root, operatorAccount, 0700, operatorAccount, 0600);
             EXPECT_TRUE(giveTo(root, operatorAccount, 0700));
             return root;
         },
         [&](const QString&) { return u8("%1 は他のアカウントも書き込めます(持ち主 root").arg(shared()); }},
    };
    // Each case is run through every program. Window programs show the refusal in a box and wait,
    // so they get the expected text and are not required to end; the others must end with exit
    // code 1.
    const struct {
        const char* program;
        QStringList args;
        bool window; // shows the box and waits on it
    } programs[] = {
        {"/multisite/multisite", {}, true},
        {"/sprainentry/sprainentry", {}, true},
        {"/tools/harunire-initdb", {}, false},
        {"/receipt/harunire-receipt", {u8("--pdf"), u8("/dev/null")}, false},
        {"/packaging/harunire-start", {u8("multisite")}, true},
    };
    for (const Case& c : cases) {
        const QString root = c.arrange();
        const QString database = root + u8("/sa/tables.sqlite3");
        // The fingerprint is taken once per case before any program runs, so each program's run is
        // compared with the state arrange left.
        const QByteArray before = fingerprint(database);
        const QString says = c.says(root);
        for (const auto& p : programs) {
            SCOPED_TRACE(std::string(c.what) + ": " + p.program);
            const Run run = runAsOperator(p.program, p.args, root, p.window ? says : QString());
            EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
            if (!p.window) {
                EXPECT_TRUE(run.ended);
                EXPECT_EQ(run.exitCode, 1);
            }
            EXPECT_EQ(fingerprint(database), before) << "the planted database is untouched";
            // A -wal file is what SQLite leaves beside a database it opened in write-ahead-log
            // mode, and its absence is taken to mean the database was never opened.
            EXPECT_FALSE(QFileInfo::exists(database + u8("-wal"))) << "not even opened";
            // mark() is checked after each program, so the first program that starts the planted
            // script is the one named in the trace.
            EXPECT_FALSE(QFileInfo::exists(mark())) << "the planted program never ran";
        }
    }
}

// The help the window starts, and the link to it, checked by the window's
// own code run as the operator.
class HelpTrust : public TwoAccountsFixture {
protected:
    void SetUp() override
    {
        TwoAccountsFixture::SetUp();
        // HARUNIRE_ROOT points the window code run later at the fixture's database root; TearDown
        // unsets it so later tests in the process do not inherit it.
        qputenv("HARUNIRE_ROOT", db.root().toUtf8());
    }
    void TearDown() override { qunsetenv("HARUNIRE_ROOT"); }
};

TEST_F(HelpTrust, AHelpProgramOrLinkAnotherAccountCouldChangeIsNotStarted)
{
    // startHelp is always asked to start this path; each case places something different here.
    const QString link = db.root() + u8("/kikyoguide");
    // canonicalFilePath resolves any links, so the cases' links point straight at the built file
    // rather than through another link.
    const QString built = QFileInfo(inBuild("/help/kikyoguide")).canonicalFilePath();
    // A shared temp folder as /tmp is: root's, sticky, open to all.
    const QString temp = base.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    // Being sticky and writable by all, this folder lets the other account create build/help
    // inside it, which the third case needs.
    ASSERT_TRUE(giveTo(temp, Account{0, 0}, 01777));

    // Writes an empty script owned by the other account, then hands each folder from the script's
    // folder upward to the other account with 0755, stopping at temp or otherFolder(). For
    // temp/build/help that gives help and build to the other account while temp stays root's and
    // sticky.
    const auto othersScript = [&](const QString& folder) {
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString script = folder + u8("/kikyoguide");
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        EXPECT_TRUE(giveTo(script, otherAccount, 0755));
        for (QString p = folder; p != temp && p != otherFolder(); p = QFileInfo(p).path())
            EXPECT_TRUE(giveTo(p, otherAccount, 0755));
        return script;
    };
    // The link is made first and then given to owner, so the owner of the link can differ from the
    // owner of its target.
    const auto linkTo = [&](const QString& target, const Account& owner) {
        ASSERT_TRUE(QFile::link(target, link));
        ASSERT_TRUE(giveTo(link, owner));
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* says; // empty: started
    };
    // Only the first case is expected to start. Each other case has one thing another account
    // could change: the target script, a folder above it, the link itself, or the mode of the
    // operator's own copy.
    const Case cases[] = {
        {"the built help, linked by the operator", [&] { linkTo(built, operatorAccount); }, ""},
        {"a link to another account's script",
         [&] { linkTo(othersScript(otherFolder() + u8("/bin")), operatorAccount); }, "は別のアカウント"},
        {"a link into a build folder another account made again under the shared temp folder",
         [&] { linkTo(othersScript(temp + u8("/build/help")), operatorAccount); }, "は別のアカウント"},
        {"the link itself another account's", [&] { linkTo(built, otherAccount); }, "は別のアカウント"},
        {"the operator's own program, writable by all",
         [&] {
             ASSERT_TRUE(QFile::copy(built, link));
             ASSERT_TRUE(giveTo(link, operatorAccount, 0777));
         },
         "chmod go-w"},
    };
    // The outcome comes back from runAs as a plain int; Else covers any mix, such as a start
    // together with an error, or more than one error.
    enum { Started = 0, RefusedSaying = 1, Else = 2 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's link or copy is removed first, because QFile::link and QFile::copy
        // both fail when the destination already exists.
        QFile::remove(link);
        c.arrange();
        const int outcome = runAs(operatorAccount, [&] {
            QStringList started;
            // The launcher only records the path it is given, so nothing is really run and the
            // check rests on what startHelp decides.
            platform::setHelpLauncher([&](const QString& p) { started << p; });
            RecordedErrors errors;
            platform::startHelp(link);
            // Started means the link exactly once with no error; a refusal means nothing started
            // and exactly one error containing the case's text.
            if (started == QStringList{link} && errors.isEmpty())
                return int(Started);
            const bool refused = started.isEmpty() && errors.size() == 1 && errors.front().contains(u8(c.says));
            return refused ? int(RefusedSaying) : int(Else);
        });
        // An empty says, tested by its first character, means the case must start.
        EXPECT_EQ(outcome, *c.says ? RefusedSaying : Started);
    }
}

// The single-instance lock, seen by a stand-in for the programs' start-up
// run as the operator.
class RuntimeFolders : public TwoAccountsFixture {
protected:
    // The probe's first word: "acquired" or "busy".
    QString probe(const QProcessEnvironment& env, std::unique_ptr<QProcess>& keep) const
    {
        // The new process is stored in the caller's member, so the destructor can kill it if a
        // check fails before the test ends it.
        keep = std::make_unique<QProcess>();
        keep->setProcessEnvironment(env);
        startAs(*keep, operatorAccount);
        keep->start(inBuild("/tests/prog_instance_probe"), {u8("TForm1")});
        QString out;
        // Output is read in 100 ms waits until a newline arrives or 30 seconds pass, so a probe
        // stuck on a lock returns partial text and fails the comparison instead of blocking the
        // test.
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired() && !out.contains(u'\n');) {
            keep->waitForReadyRead(100);
            out += QString::fromUtf8(keep->readAllStandardOutput());
        }
        return out.trimmed();
    }
    ~RuntimeFolders() override
    {
        // Kills and waits for any holder or probe still running, so no flock or probe outlives the
        // test and holds a lock into the next one.
        for (QProcess* p : {holder.get(), first.get(), second.get()})
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
    }
    // holder keeps the other account's flock for the whole test; first and second are replaced on
    // each probe call.
    std::unique_ptr<QProcess> holder, first, second;
};

TEST_F(RuntimeFolders, AnotherAccountsFolderNeverHoldsTheLockAndTheDeskStaysOneProgram)
{
    // The other account's session folder, open to all, with the lock taken.
    const QString othersRuntime = otherFolder() + u8("/run");
    ASSERT_TRUE(QDir().mkpath(othersRuntime));
    ASSERT_TRUE(giveTo(othersRuntime, otherAccount, 0777));
    const QString othersLock = othersRuntime + u8("/momijikan.lock");
    {
        QFile f(othersLock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(giveTo(othersLock, otherAccount, 0666));
    holder = std::make_unique<QProcess>();
    startAs(*holder, otherAccount);
    // flock holds othersLock while sleep 120 runs, so for two minutes a lock the operator's probe
    // tried to take on that file would be busy.
    holder->start(QStringLiteral("flock"), {othersLock, u8("sleep"), u8("120")});
    ASSERT_TRUE(holder->waitForStarted());
    // waitForStarted only shows that flock began; the pause gives it time to take the lock before
    // the first probe.
    QThread::msleep(300);

    // The operator's own session folder, but one others can enter.
    const QString openRuntime = home() + u8("/open-run");
    ASSERT_TRUE(QDir().mkpath(openRuntime));
    ASSERT_TRUE(giveTo(openRuntime, operatorAccount, 0755));
    // A temp folder where the other account took the fallback's name.
    const QString badTemp = otherFolder() + u8("/tmp");
    // Creates harunire-<uid> ahead of time, and the next lines give both it and badTemp to the
    // other account at 0777, so the name the fallback would use under this TMPDIR is already taken
    // by another account.
    ASSERT_TRUE(QDir().mkpath(badTemp + QStringLiteral("/harunire-%1").arg(operatorAccount.uid)));
    ASSERT_TRUE(giveTo(badTemp, otherAccount, 0777));
    ASSERT_TRUE(giveTo(badTemp + QStringLiteral("/harunire-%1").arg(operatorAccount.uid), otherAccount, 0777));
    const QString goodTemp = home() + u8("/tmp");
    ASSERT_TRUE(QDir().mkpath(goodTemp));
    ASSERT_TRUE(giveTo(goodTemp, operatorAccount, 0700));
    // The lock folder expected under the private temp, e.g. <home>/tmp/harunire-1000 for an
    // operator of uid 1000.
    const QString fallback = goodTemp + QStringLiteral("/harunire-%1").arg(operatorAccount.uid);

    // lockFolder is where the lock file must appear: under the private temp fallback in the first
    // two cases, and under <db root>/run when neither XDG_RUNTIME_DIR nor TMPDIR is usable.
    const struct {
        const char* what;
        QString runtime, temp, lockFolder;
    } cases[] = {
        {"another account's session folder holding the lock", othersRuntime, goodTemp, fallback},
        {"the operator's session folder open to others", openRuntime, goodTemp, fallback},
        {"neither folder private", othersRuntime, badTemp, db.root() + u8("/run")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = operatorEnvironment(db.root());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.runtime);
        env.insert(QStringLiteral("TMPDIR"), c.temp);
        EXPECT_EQ(probe(env, first), u8("acquired")) << "never ends because another account holds a lock";
        EXPECT_TRUE(QFileInfo::exists(c.lockFolder + u8("/momijikan.lock")));
        EXPECT_EQ(probe(env, second), u8("busy")) << "still one program at a time";
        // Only first is killed; second is waited on, not killed.
        first->kill();
        first->waitForFinished();
        second->waitForFinished();
        // The fallback is removed between cases, so a lock file left by one case cannot satisfy
        // the next case's existence check.
        QDir(fallback).removeRecursively();
    }
}

} // namespace
