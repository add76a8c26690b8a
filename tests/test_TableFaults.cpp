// Failing writes at every point of a post: the record afterwards is the old
// one or the new one, never a mix, and the table works on afterwards.
#include "FaultVfs.h"
#include "TempDatabase.h"
#include "TestHelpers.h"
#include "VisitRecord.h"
#include "tables/Error.h"
#include "tables/Table.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tables;

namespace {
TEST(TableFaults, EveryFailingWriteOfAPostLeavesTheOldOrTheNewRecord)
{
    // install sets up the fault layer; failAt(nth) makes the nth write fail, and failAt(0) is used
    // to turn the fault off.
    FaultVfs& vfs = FaultVfs::install();
    int failures = 0;
    // nth grows until a post completes without reaching its nth write, so each write a post makes
    // gets its turn to fail.
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "failing write " << nth);
        TempDatabase db;
        Table fee(db.folder(), u8(schema::feeTableName));
        fee.open();
        // Record 1 is posted cleanly; record 2's post is the one under fault.
        feeVisit.write(fee, 1);
        fee.post();

        feeVisit.write(fee, 2);
        vfs.failAt(nth);
        bool posted = true;
        try {
            fee.post();
        } catch (const DatabaseError& e) {
            posted = false;
            EXPECT_TRUE(e.message().contains(u8("料金"))) << e.what();
            EXPECT_EQ(fee.state(), Table::State::Edit) << "the edit must survive a failed post";
        }
        // Read before the fault is turned off: whether the nth write was reached during the post.
        const bool injected = vfs.failed();
        vfs.failAt(0);
        fee.close(); // as the next start of the program would: a fresh connection

        EXPECT_EQ(db.value(u8("PRAGMA integrity_check")), "ok");
        const QString stored = feeVisit.stored(db);
        // A post that threw may still have committed, so either whole record is accepted after a
        // failure, but never a mix.
        if (posted)
            EXPECT_EQ(stored.toStdString(), feeVisit.expected(2).toStdString());
        else
            EXPECT_TRUE(stored == feeVisit.expected(1) || stored == feeVisit.expected(2)) << stored.toStdString();
        failures += posted ? 0 : 1;

        fee.open(); // and the table works on
        feeVisit.write(fee, 3);
        fee.post();
        EXPECT_EQ(feeVisit.stored(db).toStdString(), feeVisit.expected(3).toStdString());
        if (!injected)
            break; // the post got through without reaching the nth write
    }
    // More than two failed posts show the fault hit several distinct writes.
    EXPECT_GT(failures, 2) << "the fault never hit a post";
}
} // namespace

namespace {
using tables::DatabaseError;
using tables::Table;

// Reads the mode through TempDatabase: delete or wal.
QString journalMode(const TempDatabase& db)
{
    return db.value(QStringLiteral("PRAGMA journal_mode"));
}

TEST(TableUnderTheLog, ADatabaseOnTheRollbackJournalIsSwitchedWithNothingLost)
{
    TempDatabase db;
    db.sql(QStringLiteral("PRAGMA journal_mode=DELETE"));
    ASSERT_EQ(journalMode(db), "delete");
    {
        Table fee(db.folder(), QString::fromUtf8(schema::feeTableName));
        fee.open();
        feeVisit.write(fee, 1);
        fee.post();
    }
    // Set back to DELETE after the first table closed, so the open below must switch it to wal
    // again.
    db.sql(QStringLiteral("PRAGMA journal_mode=DELETE"));
    Table fee(db.folder(), QString::fromUtf8(schema::feeTableName));
    fee.open();
    EXPECT_EQ(journalMode(db), "wal");
    EXPECT_EQ(fee.fieldByName("氏名").asString(), "患者1");
    EXPECT_EQ(feeVisit.stored(db).toStdString(), feeVisit.expected(1).toStdString());
}

TEST(TableUnderTheLog, ALogLeftByAKilledProgramIsRecovered)
{
    TempDatabase db;
    // The child posts, then leaves through _exit, which skips destructors, so its Table is never
    // closed and the log stays beside the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Table fee(db.folder(), QString::fromUtf8(schema::feeTableName));
        fee.open();
        feeVisit.write(fee, 7);
        fee.post();
        ::_exit(0); // as a SIGKILL would: no close, no checkpoint
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The parent checks the child left a non-empty log before opening; the open below must read
    // record 7 from it.
    ASSERT_TRUE(QFileInfo(db.file() + QStringLiteral("-wal")).size() > 0) << "the killed program left no log";

    Table fee(db.folder(), QString::fromUtf8(schema::feeTableName));
    fee.open();
    EXPECT_EQ(fee.fieldByName("氏名").asString(), "患者7");
    feeVisit.write(fee, 8);
    fee.post();
    EXPECT_EQ(feeVisit.stored(db).toStdString(), feeVisit.expected(8).toStdString());
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")), "ok");
}

TEST(TableUnderTheLog, AFullDiskDuringAPostOrTheCheckpointLosesNothing)
{
    FaultVfs& vfs = FaultVfs::install();
    TempDatabase db;
    {
        Table fee(db.folder(), QString::fromUtf8(schema::feeTableName));
        fee.open();
        feeVisit.write(fee, 1);
        fee.post();
        feeVisit.write(fee, 2);
        // The first write now fails with SQLITE_FULL, and the message must contain いっぱい.
        vfs.failAt(1, SQLITE_FULL, true);
        try {
            fee.post();
            ADD_FAILURE() << "posted on a full disk";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("いっぱい"))) << e.what();
            EXPECT_EQ(fee.state(), Table::State::Edit);
        }
        vfs.failAt(0);
        fee.post(); // space again: the kept edit goes through
        // Armed again so that the checkpoint at the table's destruction fails.
        vfs.failAt(1, SQLITE_FULL, true);
    } // the last close folds the log into the file: it fails, the log stays
    EXPECT_TRUE(vfs.failed()) << "the close ran no checkpoint";
    vfs.failAt(0);
    // The log outlives the failed checkpoint, and record 2 is still read through it.
    EXPECT_TRUE(QFileInfo::exists(db.file() + QStringLiteral("-wal")));
    EXPECT_EQ(feeVisit.stored(db).toStdString(), feeVisit.expected(2).toStdString());
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")), "ok");
}

TEST(TableUnderTheLog, AProgramHoldingTheDatabaseAloneIsWaitedForThenNamed)
{
    TempDatabase db;
    sqlite3* other = nullptr;
    sqlite3_open(db.file().toUtf8().constData(), &other);
    // Exclusive locking keeps the file locked from the first write to the close.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; "
                           "INSERT INTO \"料金\" (\"氏名\") VALUES ('held'); COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Table fee(db.folder(), QString::fromUtf8(schema::feeTableName));
    try {
        // The other connection holds the file from its first write until it closes, so the open
        // must fail with a message naming 料金.
        fee.open();
        ADD_FAILURE() << "opened a database another program holds alone";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("「料金」は他のプログラムが使用中"))) << e.what();
    }
    // Closing the other connection releases its lock, and the same table now opens and reads held.
    sqlite3_close(other);
    fee.open();
    EXPECT_EQ(fee.fieldByName("氏名").asString(), "held");
}
} // namespace
