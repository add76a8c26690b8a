// Copies of the database and the way back: harunire-initdb --backup and
// --restore as the operator runs them, and the day's backup a closing
// window keeps. Backups hold patients' records: every file is its owner's
// alone, written whole or not at all.
#include "BothWindows.h"
#include "TempDatabase.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture giving each test a fresh TempDatabase and its own runtime folder. The environment below
// points harunire-initdb at both, so the tool's files stay inside folders the test removes.
class Backup : public WindowTest {
protected:
    // Exit code, and standard output followed by standard error.
    std::pair<int, QString> run(const QStringList& args)
    {
        // Waits up to 30 seconds. Output and error are joined in that order, so tests can search
        // the combined text for a message without caring which stream carried it.
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(inBuild("/tools/harunire-initdb"), args);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    QProcessEnvironment environment() const
    {
        // Starts from the test process's own environment and overrides only the database root and
        // the runtime folder.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u8("HARUNIRE_ROOT"), db.root());
        env.insert(u8("XDG_RUNTIME_DIR"), runtime.path());
        return env;
    }
    QString backupFolder() const { return QDir(db.root()).filePath(u8("backup")); }
    // Hidden files are listed too, so a leftover dot-named temporary file would show in the count.
    // Sorting by name orders tables-YYYYMMDD-HHMMSS names oldest first.
    QStringList backups() const { return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The patient's name in the database file `file`, read as a program would.
    static QString nameIn(const QString& file)
    {
        // The file is copied under the name tables.sqlite3 in a fresh folder, so the backup itself
        // is never opened or changed by reading it.
        QTemporaryDir dir;
        const QString folder = dir.filePath(u8("sa"));
        QDir().mkpath(folder);
        QFile::copy(file, QDir(folder).filePath(u8("tables.sqlite3")));
        TempDatabase::sqlAt(folder, u8("SELECT 1"));
        sqlite3* in = nullptr;
        sqlite3_open(QDir(folder).filePath(u8("tables.sqlite3")).toUtf8().constData(), &in);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(in, "SELECT \"氏名\" FROM \"料金\" ORDER BY rowid LIMIT 1", -1, &st, nullptr);
        const QString name = sqlite3_step(st) == SQLITE_ROW
                                 ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                                 : u8("<none>");
        sqlite3_finalize(st);
        sqlite3_close(in);
        return name;
    }
    static QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void setName(const char* name) const
    {
        // Leaves exactly one row in 料金 with only 氏名 set. The name is pasted into the SQL text, so
        // it must hold no single quote.
        db.sql(QStringLiteral("DELETE FROM \"料金\"; INSERT INTO \"料金\" (\"氏名\") VALUES ('%1')").arg(u8(name)));
    }

    TempDatabase db;
    QTemporaryDir runtime;
};

TEST_F(Backup, ACopyTakenWhileAWindowPostsIsWholePrivateAndChecked)
{
    // With the mask at 0, the 0700 and 0600 modes checked below come from the tool itself, not
    // from the default mask clearing bits.
    const mode_t umask = ::umask(0);
    ASSERT_NO_FATAL_FAILURE(start(multisite, db.folder()));
    QProcess backup;
    backup.setProcessEnvironment(environment());
    backup.start(inBuild("/tools/harunire-initdb"), {u8("--backup")});
    ASSERT_TRUE(backup.waitForStarted());
    int presses = 0;
    // Polls without blocking and presses a fee button between polls, so the window keeps posting
    // for the whole time the copy runs.
    while (!backup.waitForFinished(0)) {
        press(multisite.feeButtons[0]); // "初検料" on and off, each a post
        ++presses;
    }
    ::umask(umask);
    const QString out = QString::fromLocal8Bit(backup.readAllStandardOutput() + backup.readAllStandardError());
    ASSERT_EQ(backup.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_GT(presses, 0);
    ASSERT_EQ(backups().size(), 1) << backups().join(u' ').toStdString();
    const QString file = QDir(backupFolder()).filePath(backups().first());
    EXPECT_TRUE(out.contains(file)) << out.toStdString();
    // A name such as tables-20240603-153000.sqlite3 matches: eight date digits, then six time
    // digits.
    EXPECT_TRUE(QRegularExpression(u8("^tables-\\d{8}-\\d{6}\\.sqlite3$")).match(backups().first()).hasMatch());
    EXPECT_EQ(modeOf(backupFolder()), 0700);
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(integrityOf(file), u8("ok"));
    // No -wal file beside the copy means every page is in the one file.
    EXPECT_FALSE(QFileInfo::exists(file + u8("-wal"))) << "the copy is not one file";
}

TEST_F(Backup, ALinkAtTheNamedFileIsReplacedNeverFollowed)
{
    setName("森");
    const QString victim = QDir(db.root()).filePath(u8("victim.txt"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("someone else's file\n");
    v.close();
    const QString file = QDir(db.root()).filePath(u8("copy.sqlite3"));
    // copy.sqlite3 is made a symbolic link to victim.txt before the tool writes to that path.
    ASSERT_TRUE(QFile::link(victim, file));
    const auto [rc, out] = run({u8("--backup"), file});
    ASSERT_EQ(rc, 0) << out.toStdString();
    // The link is gone and the victim's bytes are unchanged: the tool replaced the name rather
    // than writing through it.
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(bytesOf(victim), QByteArray("someone else's file\n"));
    EXPECT_EQ(nameIn(file), u8("森"));
    EXPECT_EQ(modeOf(file), 0600);
}

TEST_F(Backup, AFailedCopyLeavesNothingBehind)
{
    const QString folder = QDir(db.root()).filePath(u8("no-such-folder"));
    // The parent folder does not exist. The tool must exit with 1, name the backup in its message
    // and not create the folder.
    const auto [rc, out] = run({u8("--backup"), QDir(folder).filePath(u8("copy.sqlite3"))});
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(out.contains(u8("バックアップ"))) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A damaged database gives no copy either: the copy fails its check.
    const QString file = QDir(db.root()).filePath(u8("copy.sqlite3"));
    QByteArray damaged = bytesOf(db.file());
    // Overwrites bytes 4096 to 8191 with 0x5a, leaving the first 4096 bytes as they were.
    damaged.replace(4096, 4096, QByteArray(4096, '\x5a'));
    QFile broken(db.file());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(damaged);
    broken.close();
    const auto [rc2, out2] = run({u8("--backup"), file});
    EXPECT_EQ(rc2, 1);
    EXPECT_TRUE(out2.contains(u8("整合性"))) << out2.toStdString();
    // Hidden files are matched too, so no partial file whose name contains copy may remain.
    EXPECT_EQ(QDir(db.root()).entryList({u8("*copy*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(Backup, RestorePutsTheCopyInPlaceAndKeepsTheDatabaseItReplaces)
{
    setName("前の患者");
    const QString copy = QDir(db.root()).filePath(u8("copy.sqlite3"));
    ASSERT_EQ(run({u8("--backup"), copy}).first, 0);
    setName("いまの患者");
    // Mask cleared again so that the restored file's 0600 is the tool's doing.
    const mode_t umask = ::umask(0);
    const auto [rc, out] = run({u8("--restore"), copy});
    ::umask(umask);
    ASSERT_EQ(rc, 0) << out.toStdString();
    EXPECT_EQ(db.stored("氏名"), u8("text:前の患者"));
    EXPECT_EQ(modeOf(db.file()), 0600);
    // The database the restore replaced is kept as the only backup and still holds the name from
    // before the restore.
    ASSERT_EQ(backups().size(), 1);
    const QString kept = QDir(backupFolder()).filePath(backups().first());
    EXPECT_TRUE(out.contains(kept)) << "does not say what it kept: " << out.toStdString();
    EXPECT_EQ(nameIn(kept), u8("いまの患者"));
    EXPECT_EQ(modeOf(kept), 0600);
}

// A file that is not one of our databases, and what the refusal names.
struct Refused {
    const char* name;
    QByteArray content; // empty: a folder
    // A fragment that the refusal message must contain for this case.
    const char* says;
};

TEST_F(Backup, RestoreRefusesWhatIsNotOneOfOurDatabasesAndChangesNothing)
{
    setName("いまの患者");
    const QString other = QDir(db.root()).filePath(u8("other.sqlite3"));
    {
        sqlite3* o = nullptr;
        sqlite3_open(other.toUtf8().constData(), &o);
        sqlite3_exec(o, "CREATE TABLE \"料金\" (\"氏名\" VARCHAR(30))", nullptr, nullptr, nullptr);
        sqlite3_close(o);
    }
    const QString ourCopy = QDir(db.root()).filePath(u8("ours.sqlite3"));
    ASSERT_EQ(run({u8("--backup"), ourCopy}).first, 0);
    QByteArray damaged = bytesOf(ourCopy);
    damaged.replace(4096, 4096, QByteArray(4096, '\x5a'));

    // The letter is 400 repeats of a 13-byte line, 5,200 bytes of plain text. The damaged copy is
    // a real backup with bytes 4096 to 8191 overwritten.
    const Refused cases[] = {
        {"letter.txt", QByteArray("Dear clinic,\n").repeated(400), "データベースではない"},
        {"other.sqlite3", {}, "項目"},
        {"damaged.sqlite3", damaged, "壊れて"},
        {"folder", {}, "ファイルではない"},
    };
    const QByteArray before = bytesOf(db.file());
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(db.root()).filePath(u8(c.name));
        // An empty content writes nothing: other.sqlite3 already exists from the block above, and
        // folder becomes a directory here.
        if (QByteArray(c.name) == "folder")
            QDir().mkpath(file);
        else if (!c.content.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        // The given file's bytes are read before the run, so any write to it shows in the
        // comparison below.
        const QByteArray given = bytesOf(file);
        const auto [rc, out] = run({u8("--restore"), file});
        EXPECT_EQ(rc, 1);
        EXPECT_TRUE(out.contains(u8(c.says))) << out.toStdString();
        EXPECT_TRUE(out.contains(u8("何も変更していません"))) << out.toStdString();
        EXPECT_EQ(bytesOf(db.file()), before);
        EXPECT_EQ(bytesOf(file), given) << "the file given was written";
        // A refused restore keeps no backup, so the backup folder must not even be created.
        EXPECT_FALSE(QFileInfo::exists(backupFolder())) << "something was kept for a restore that did not happen";
    }
}

TEST_F(Backup, RestoreIsRefusedWhileAWindowHoldsTheDesk)
{
    setName("いまの患者");
    const QString copy = QDir(db.root()).filePath(u8("copy.sqlite3"));
    ASSERT_EQ(run({u8("--backup"), copy}).first, 0);
    const int lock =
        ::open(QFile::encodeName(runtime.filePath(u8("momijikan.lock"))).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    setName("書き換え");
    const auto [rc, out] = run({u8("--restore"), copy});
    ::close(lock);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(out.contains(u8("閉じて"))) << out.toStdString();
    EXPECT_EQ(db.stored("氏名"), u8("text:書き換え"));
    // Once the lock is closed, the same copy restores.
    EXPECT_EQ(run({u8("--restore"), copy}).first, 0);
    EXPECT_EQ(db.stored("氏名"), u8("text:いまの患者"));
}

TEST_F(Backup, ClosingAWindowKeepsOneBackupADayAndTheNewestFourteen)
{
    QDir().mkpath(backupFolder());
    // Fifteen empty files named for days 01 to 15 of one old month, at noon.
    for (int day = 1; day <= 15; ++day) {
        QFile old(QDir(backupFolder())
                      .filePath(QStringLiteral("tables-202001%1-120000.sqlite3").arg(day, 2, 10, QChar(u'0'))));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    // Both programs are closed in turn on the same day. The second closing adds no backup, because
    // one is kept per day.
    for (const Program* p : bothPrograms) {
        SCOPED_TRACE(p->name);
        ASSERT_NO_FATAL_FAILURE(start(*p, db.folder()));
        type(p->nameBox, u8("山田"));
        EXPECT_TRUE(window->close());
        window.reset();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList kept = backups();
    // Fifteen old files plus today's one make 16. Keeping the newest 14 drops days 01 and 02, so
    // day 03 comes first and today's comes last.
    ASSERT_EQ(kept.size(), 14) << kept.join(u' ').toStdString();
    EXPECT_EQ(kept.first(), u8("tables-20200103-120000.sqlite3")) << "not the oldest removed";
    const QString today = QDir(backupFolder()).filePath(kept.last());
    EXPECT_FALSE(kept.last().startsWith(u8("tables-2020")));
    EXPECT_EQ(nameIn(today), u8("山田"));
    EXPECT_EQ(modeOf(today), 0600);
}

TEST_F(Backup, AFailedAutomaticBackupNeverKeepsTheWindowOpenAndIsToldAtTheNextStart)
{
    // A plain file at the backup folder's path makes the automatic backup fail.
    QFile blocker(backupFolder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_NO_FATAL_FAILURE(start(multisite, db.folder()));
    type(multisite.nameBox, u8("山田"));
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Closing still succeeded and the visit was saved, despite the failed backup.
    EXPECT_EQ(db.stored("氏名"), u8("text:山田")) << "the visit was lost";

    ASSERT_NO_FATAL_FAILURE(start(sprainentry, db.folder()));
    // The next start, of the other program, reports the failure once. A second start then reports
    // nothing.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(u8("自動バックアップ"))) << errors.first().toStdString();
    errors.clear();
    window.reset();
    ASSERT_NO_FATAL_FAILURE(start(sprainentry, db.folder()));
    EXPECT_TRUE(errors.isEmpty()) << "told twice";
}

} // namespace
