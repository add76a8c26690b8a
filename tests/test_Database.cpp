// Tables sharing one database: a transaction stores every post made in it
// with one commit and one sync, or, on any failure, none of them, leaving
// each table in edit state with its edits for the next post.
#include "FaultVfs.h"
#include "TempDatabase.h"
#include "TestHelpers.h"
#include "tables/Database.h"
#include "tables/Error.h"
#include "tables/Table.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

using namespace tables;

namespace {

// Counts the syncs of every file SQLite opens after it is installed.
class SyncCounter : public WrappedVfs {
public:
    // The function-local static builds and registers the counter only on the first call. Every
    // later call returns the same instance.
    static SyncCounter& install()
    {
        static SyncCounter vfs;
        return vfs;
    }
    int syncs = 0;

private:
    // The counter becomes SQLite's default VFS. This is why the test opens its Database only after
    // calling install().
    SyncCounter() : WrappedVfs("harunire-sync-counter") { registerAsDefault(); }
    void adjust(sqlite3_io_methods& m) override
    {
        // Counts the sync, then forwards it with the same flags, so SQLite gets the wrapped file's
        // own result.
        m.xSync = [](sqlite3_file* p, int fl) {
            ++owner<SyncCounter>(p).syncs;
            return real(p).xSync(f(p)->real(), fl);
        };
    }
};

// A visit's two records on one database, each edited away from what is stored.
class TwoRecords : public testing::Test {
protected:
    // One row in each table means open() followed by edit() lands in Edit and not Insert. The
    // insert test deletes the fee row to get Insert.
    void SetUp() override
    {
        db.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('前田');"
                  "INSERT INTO \"料金2\" (\"金属副子\") VALUES (10000000)"));
    }
    void edit(const char* name, const char* splint)
    {
        // Both tables are opened and put in edit state before any field is set.
        for (Table* t : {&fee, &extra}) {
            t->open();
            t->edit();
        }
        fee.fieldByName("氏名").setAsString(u8(name));
        extra.fieldByName("金属副子").setAsString(u8(splint));
    }
    void postBoth()
    {
        fee.post();
        extra.post();
    }
    // Joins both stored values with '|' so that one comparison checks both tables.
    QString stored() const { return db.stored("氏名") + u'|' + db.stored("金属副子", schema::extraFeeTableName); }
    bool bothEditing() const { return fee.state() == Table::State::Edit && extra.state() == Table::State::Edit; }

    // `before` matches the rows SetUp inserts. `after` is what edit("山田", "2000") stores, with
    // 2000 kept as 20000000.
    const QString before = u8("text:前田|integer:10000000");
    const QString after = u8("text:山田|integer:20000000");
    TempDatabase db;
    // Both tables are built on this one Database, so a single Transaction covers posts to either
    // of them.
    Database database{db.folder()};
    Table fee{database, u8("料金")};
    Table extra{database, u8("料金2")};
};

TEST_F(TwoRecords, ATransactionStoresBothAtItsCommitAndNothingBefore)
{
    edit("山田", "2000");
    Database::Transaction transaction(database);
    postBoth();
    EXPECT_EQ(stored(), before) << "a post inside the transaction was stored before its commit";
    // The post moves the table back to Browse even though nothing is stored until the commit.
    EXPECT_EQ(fee.state(), Table::State::Browse);
    transaction.commit();
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(fee.state(), Table::State::Browse);
    EXPECT_EQ(extra.state(), Table::State::Browse);
}

TEST_F(TwoRecords, ATransactionEndedWithoutCommitStoresNeitherAndKeepsBothEdits)
{
    edit("山田", "2000");
    {
        Database::Transaction transaction(database);
        postBoth();
        Database::Transaction joined(database); // a nested one commits nothing of its own
        joined.commit();
        // The inner commit stored nothing, and the outer transaction still has not committed.
        EXPECT_EQ(stored(), before);
    }
    // Leaving the scope without a commit rolls back. Both tables return to Edit with their edits,
    // so the plain postBoth below stores them.
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(bothEditing());
    EXPECT_EQ(fee.fieldByName("氏名").asString(), u8("山田"));
    EXPECT_EQ(extra.fieldByName("金属副子").asString(), u8("2000"));
    postBoth();
    EXPECT_EQ(stored(), after);
}

TEST_F(TwoRecords, AnInsertRolledBackIsInsertedAgainByTheNextPost)
{
    // With the fee row gone, edit() on the empty fee table puts it in Insert.
    db.sql(u8("DELETE FROM \"料金\""));
    edit("山田", "2000");
    ASSERT_EQ(fee.state(), Table::State::Insert);
    {
        Database::Transaction transaction(database);
        postBoth();
    }
    // The rolled-back insert leaves the table in Insert. The next post therefore inserts again,
    // and the row count of 1 shows that no duplicate row was made.
    EXPECT_EQ(fee.state(), Table::State::Insert);
    postBoth();
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), u8("1"));
}

TEST_F(TwoRecords, BothRecordsCommitWithOneSyncWhereTwoPostsMakeTwo)
{
    // Installed before `counted` is opened, so that database's files go through the counter.
    SyncCounter& counter = SyncCounter::install();
    Database counted(db.folder()); // opened through the counter
    Table countedFee(counted, u8("料金"));
    Table countedExtra(counted, u8("料金2"));
    const auto editAndPost = [&](const char* name, const char* splint, bool together) {
        for (Table* t : {&countedFee, &countedExtra}) {
            t->open();
            t->edit();
        }
        countedFee.fieldByName("氏名").setAsString(u8(name));
        countedExtra.fieldByName("金属副子").setAsString(u8(splint));
        // Reset after the edits, so only the syncs of the posts and any commit are counted.
        counter.syncs = 0;
        std::optional<Database::Transaction> transaction;
        if (together)
            transaction.emplace(counted);
        countedFee.post();
        countedExtra.post();
        if (transaction)
            transaction->commit();
        return counter.syncs;
    };
    editAndPost("上田", "2", false); // the log and its header exist from here on
    // Without a transaction each post commits on its own, giving two syncs.
    EXPECT_EQ(editAndPost("山田", "3", false), 2);
    // Inside one transaction both posts share a single commit and sync. "4" is stored as 40000.
    EXPECT_EQ(editAndPost("森", "4", true), 1);
    EXPECT_EQ(stored(), u8("text:森|integer:40000"));
}

TEST_F(TwoRecords, EveryFailingWriteOrSyncStoresBothOrNeitherAndTheNextPostStoresBoth)
{
    FaultVfs& vfs = FaultVfs::install();
    int failures = 0;
    // Each pass makes one more write or sync fail. The loop ends at the first pass whose
    // transaction needs fewer than `nth` of them.
    for (int nth = 1; nth < 100; ++nth) {
        SCOPED_TRACE(testing::Message() << "failing write or sync " << nth);
        // A fresh database on each pass keeps one failed pass from affecting the next.
        TempDatabase fresh;
        fresh.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('前田');"
                     "INSERT INTO \"料金2\" (\"金属副子\") VALUES (10000000)"));
        Database faulty(fresh.folder());
        Table f(faulty, u8("料金")), e(faulty, u8("料金2"));
        for (Table* t : {&f, &e}) {
            t->open();
            t->edit();
        }
        f.fieldByName("氏名").setAsString(u8("山田"));
        e.fieldByName("金属副子").setAsString(u8("2000"));
        const auto storedHere = [&] {
            return fresh.stored("氏名") + u'|' + fresh.stored("金属副子", schema::extraFeeTableName);
        };
        vfs.failAt(nth);
        bool threw = false;
        try {
            Database::Transaction transaction(faulty);
            f.post();
            e.post();
            transaction.commit();
        } catch (const DatabaseError& error) {
            threw = true;
            EXPECT_TRUE(error.message().contains(u8("書き込めません"))) << error.message().toStdString();
        }
        // Read before failAt(0) below, which turns the injected failure off for the checks and the
        // retry that follow.
        const bool hit = vfs.failed();
        vfs.failAt(0);
        // Whichever write or sync failed, the database file must still pass SQLite's integrity
        // check.
        EXPECT_EQ(fresh.value(u8("PRAGMA integrity_check")), u8("ok"));
        // No fault was hit, so the whole transaction ran cleanly and the loop stops here.
        if (!hit) {
            EXPECT_FALSE(threw);
            EXPECT_EQ(storedHere(), after);
            break;
        }
        ++failures;
        ASSERT_TRUE(threw) << "a failed write went unreported";
        EXPECT_EQ(storedHere(), before) << "half or all of a failed transaction was stored";
        EXPECT_EQ(f.state(), Table::State::Edit);
        EXPECT_EQ(e.state(), Table::State::Edit);
        // A new transaction on the same tables posts the edits they kept after the failure.
        Database::Transaction again(faulty);
        f.post();
        e.post();
        again.commit();
        EXPECT_EQ(storedHere(), after) << "the next post did not store both";
    }
    // More than two passes must have failed inside the transaction, or the fault positions never
    // reached it.
    EXPECT_GT(failures, 2) << "no fault reached the transaction";
}

TEST_F(TwoRecords, TablesFollowTheDatabaseToAFileThatReplacedIt)
{
    edit("山田", "2000");
    postBoth();
    TempDatabase other;
    other.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('別');"
                 "INSERT INTO \"料金2\" (\"金属副子\") VALUES (50000000)"));
    // Both tables are closed before the folder is swapped, so that open() below uses the file now
    // in its place.
    fee.close();
    extra.close();
    // The folder moves with its log, as a restored data folder would.
    ASSERT_TRUE(QDir().rename(db.folder(), db.folder() + u8(".old")));
    ASSERT_TRUE(QDir().rename(other.folder(), db.folder()));
    fee.open();
    extra.open(); // the second table on the fresh connection prepares its statements again
    EXPECT_EQ(fee.fieldByName("氏名").asString(), u8("別"));
    // The stored 50000000 reads back as "5000".
    EXPECT_EQ(extra.fieldByName("金属副子").asString(), u8("5000"));
    edit("川口", "6000");
    postBoth();
    EXPECT_EQ(stored(), u8("text:川口|integer:60000000"));
}

} // namespace
