// The power fails at every write, sync, folder sync and rename of a post, of
// a two-post press, of a two-record press in one transaction (also as a
// connection's first post, which makes the log, and while a rollback-journal
// file is switched to it), of the checkpoint that closing the last connection
// runs, and of making a database; and once more right after each of them
// finished. The machine comes back with only what was synced: files and
// folder entries (clean), with whole sectors around the write in flight
// garbled (torn), or with a random subset of the unsynced writes on the disk
// (reordered, many seeds per point). Every record must be the one before or
// the one after, a post that returned must have stayed, the file must pass
// its integrity check, and the next post must work; a press's two records are
// both old or both new; a database is there whole, or not at all and can be
// made again, and once made it stays.
#include "PowerLossModes.h"
#include "TempDatabase.h"
#include "VisitRecord.h"
#include "tables/Error.h"
#include "tables/Table.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>

using namespace tables;

namespace {

struct Scenario {
    const char* name;
    std::vector<const VisitRecord*> records;
    bool checkpoint;                  // the cut comes while closing after two posts, not during a post
    bool together;                    // the posts share one database and commit as one transaction, as a window's press
    int before = 1;                   // visits posted before the cut: 0 makes the cut post the connection's first
    bool fromRollbackJournal = false; // the file starts in rollback-journal mode; the cut covers the switch
};

const Scenario scenarios[] = {
    {"a post", {&feeVisit}, false, false},
    {"a two-post press", {&feeVisit, &extraFeeVisit}, false, false},
    {"a two-record press in one transaction", {&feeVisit, &extraFeeVisit}, false, true},
    {"a checkpoint", {&feeVisit, &extraFeeVisit}, true, false, 2},
    {"the first post, making the log", {&feeVisit, &extraFeeVisit}, false, true, 0},
    {"the switch from a rollback journal and the first post", {&feeVisit, &extraFeeVisit}, false, true, 0, true},
};

// What a record held before the cut: nothing before its first post.
QString oldState(const VisitRecord& r, int before)
{
    return before == 0 ? QStringLiteral("<no row>") : r.expected(before);
}

// The records' tables, on one shared database or each on its own.
struct Tables {
    std::unique_ptr<Database> shared;
    std::vector<std::unique_ptr<Table>> tables;
};

Tables openAll(const TempDatabase& db, const Scenario& s)
{
    Tables t;
    if (s.together)
        t.shared = std::make_unique<Database>(db.folder());
    for (const VisitRecord* r : s.records) {
        const QString name = QString::fromUtf8(r->table);
        t.tables.push_back(t.shared ? std::make_unique<Table>(*t.shared, name)
                                    : std::make_unique<Table>(db.folder(), name));
        t.tables.back()->open();
    }
    return t;
}

// Posts `visit` into every record in turn; how many of the posts returned
// (in one transaction: all when it committed, else none).
std::size_t postAll(Tables& t, const Scenario& s, int visit)
{
    std::optional<Database::Transaction> transaction;
    if (t.shared)
        transaction.emplace(*t.shared);
    for (std::size_t i = 0; i < t.tables.size(); ++i) {
        s.records[i]->write(*t.tables[i], visit);
        try {
            t.tables[i]->post();
        } catch (const DatabaseError&) {
            return transaction ? 0 : i;
        }
    }
    try {
        if (transaction)
            transaction->commit();
    } catch (const DatabaseError&) {
        return 0;
    }
    return t.tables.size();
}

TEST(PowerLoss, EveryWriteAndSyncLeavesOldOrNewRecordsAndAWorkingFile)
{
    PowerLossVfs& vfs = PowerLossVfs::install();
    Tally tally;
    for (const Scenario& s : scenarios) {
        everyPowerCut(vfs, tally, s.name, [&](int nth, const Mode& mode, bool& cut) {
            TempDatabase db;
            if (s.fromRollbackJournal)
                db.sql(QStringLiteral("PRAGMA journal_mode=DELETE"));
            const int before = s.before;
            std::size_t returned = 0;
            {
                if (s.fromRollbackJournal) {
                    vfs.settle();
                    vfs.cutAt(nth, mode.loss);
                }
                auto tables = s.fromRollbackJournal ? Tables{} : openAll(db, s);
                try {
                    if (s.fromRollbackJournal)
                        tables = openAll(db, s);
                } catch (const DatabaseError&) {
                    // the power went while the file was being switched
                }
                for (int visit = 1; visit <= before; ++visit)
                    ASSERT_EQ(postAll(tables, s, visit), tables.tables.size());
                if (!s.fromRollbackJournal) {
                    vfs.settle();
                    vfs.cutAt(nth, mode.loss);
                }
                if (!s.checkpoint && tables.tables.size() == s.records.size())
                    returned = postAll(tables, s, 2);
            } // the last connection closes: checkpoint, and the log goes
            // Not cut: the whole operation ran before the nth call, and
            // the power goes right after it.
            cut = vfs.cut();
            everyWayBack(vfs, db.folder(), mode, [&] {
                EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")), "ok");
                if (s.together) {
                    QStringList held, old, made;
                    for (const VisitRecord* r : s.records) {
                        held << r->stored(db);
                        old << oldState(*r, before);
                        made << r->expected(2);
                    }
                    EXPECT_TRUE(held == old || held == made)
                        << "half a visit survived the power cut: " << held.join(u" beside ").toStdString();
                }
                for (std::size_t i = 0; i < s.records.size(); ++i) {
                    const VisitRecord& r = *s.records[i];
                    SCOPED_TRACE(r.table);
                    const QString stored = r.stored(db);
                    if (s.checkpoint || i < returned)
                        EXPECT_EQ(stored.toStdString(), r.expected(2).toStdString()) << "a stored post was lost";
                    else
                        EXPECT_TRUE(stored == oldState(r, before) || stored == r.expected(2)) << stored.toStdString();
                }
                auto again = openAll(db, s);
                EXPECT_EQ(postAll(again, s, 3), again.tables.size()) << "the next post failed";
                for (const VisitRecord* r : s.records)
                    EXPECT_EQ(r->stored(db).toStdString(), r->expected(3).toStdString());
            });
        });
    }
    tally.print("records");
}

// What harunire-initdb stores into a database it makes.
void fillVisit(Database& db)
{
    Table fee(db, QString::fromUtf8(schema::feeTableName));
    fee.open();
    feeVisit.write(fee, 1);
    fee.post();
}

TEST(PowerLoss, ADatabaseBeingMadeIsWholeOrAbsentAndStaysOnceMade)
{
    PowerLossVfs& vfs = PowerLossVfs::install();
    Tally tally;
    everyPowerCut(vfs, tally, "making a database", [&](int nth, const Mode& mode, bool& cut) {
        TempDatabase db;
        ASSERT_TRUE(QFile::remove(db.file()));
        vfs.settle();
        vfs.cutAt(nth, mode.loss);
        bool made = false;
        try {
            made = Database::create(db.folder(), fillVisit);
        } catch (const Error&) {
            // the power went while it was being made
        }
        cut = vfs.cut();
        everyWayBack(vfs, db.folder(), mode, [&] {
            if (QFileInfo::exists(db.file())) {
                EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")), "ok");
                EXPECT_EQ(feeVisit.stored(db).toStdString(), feeVisit.expected(1).toStdString());
            } else {
                EXPECT_FALSE(made) << "the database was made, then lost with the power";
                EXPECT_TRUE(Database::create(db.folder(), fillVisit)) << "it cannot be made again";
                EXPECT_EQ(feeVisit.stored(db).toStdString(), feeVisit.expected(1).toStdString());
            }
        });
    });
    tally.print("making a database");
}

} // namespace
