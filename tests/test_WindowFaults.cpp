// Both windows under failing storage and a broken environment: a press whose
// post fails leaves each record as it was or as a completed post made it,
// says so in the error box, and the window works on; a missing, locked,
// read-only, full or foreign data folder is reported naming the table and
// what to do, without a crash and without losing what was stored or typed.
#include "BothWindows.h"
#include "FaultVfs.h"
#include "ReadOnly.h"
#include "TempDatabase.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <iostream>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

// Runs both windows over a fault VFS that fails the nth write or sync, or over a data folder
// broken in one way, and checks what is stored and what the error box says. The fault tests first
// run each press unfaulted to learn the records before, after, and each state a table's updater
// saw. They then replay the press failing nth = 1, 2, 3… until a run reaches no fault. After each
// failure, the stored records must be the before state or one a post produced, and the window must
// go on working. EnvironmentFaults pairs every program with every broken folder and checks the
// table named, the advice given, and that nothing stored is lost.
class WindowFaults : public WindowTest {
protected:
    // Faults are switched off in the destructor, so the installed VFS is left unfaulted for the
    // next test even when an ASSERT ends this one early.
    ~WindowFaults() override { vfs.failAt(0); }

    // A visit under way: a patient typed in, a fee outside insurance, a fee.
    void startVisit(const Program& p, const QString& folder)
    {
        // This ASSERT only leaves startVisit, so callers wrap startVisit in
        // ASSERT_NO_FATAL_FAILURE too.
        ASSERT_NO_FATAL_FAILURE(start(p, folder));
        press(p.forceEdit);
        type(p.nameBox, u8("山田"));
        type(p.outsideBox, u8("500"));
        press(p.feeButtons[0]);
        // The visit must end with no error, so any error seen later comes from the press under
        // test.
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    // Each test turns faults on with failAt(n) and off with failAt(0).
    FaultVfs& vfs = FaultVfs::install();
};

struct Press {
    const Program* program;
    const char* button;
};

// Every program in bothPrograms contributes four presses: calculate, reset and its first two fee
// buttons.
std::vector<Press> pressesThatPost()
{
    std::vector<Press> presses;
    for (const Program* p : bothPrograms)
        for (const char* button : {p->calculate, p->reset, p->feeButtons[0], p->feeButtons[1]})
            presses.push_back({p, button});
    return presses;
}

TEST_F(WindowFaults, EveryFailingWriteOfAPressLeavesOldOrPostedRecordsAndTheNextPressWorks)
{
    int injected = 0;
    for (const Press& press : pressesThatPost()) {
        SCOPED_TRACE(testing::Message() << press.program->name << " " << press.button);
        // Unfaulted, to learn the records before and the records each post of the press produced.
        std::map<QString, std::set<QString>> posted;
        std::map<QString, QString> before, after;
        {
            TempDatabase db;
            ASSERT_NO_FATAL_FAILURE(startVisit(*press.program, db.folder()));
            before = storedRecords(db.folder());
            for (tables::Table* t : records())
                t->addUpdater([t, &posted] { posted[t->name()].insert(recordState(*t)); });
            this->press(press.button);
            ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            after = storedRecords(db.folder());
        }
        int failedPresses = 0;
        // nth counts writes and syncs from 1. The loop ends at the first nth the press never
        // reaches, so every write and sync of the press is failed once; 500 bounds the loop.
        for (int nth = 1; nth < 500; ++nth) {
            SCOPED_TRACE(testing::Message() << "failing write or sync " << nth);
            TempDatabase db;
            ASSERT_NO_FATAL_FAILURE(startVisit(*press.program, db.folder()));
            // Each faulted run must start from the same stored records as the unfaulted one, or
            // comparing with before would mean nothing.
            ASSERT_EQ(storedRecords(db.folder()), before);
            vfs.failAt(nth);
            this->press(press.button);
            // Whether the fault was reached is read right after the press, before faults are
            // switched off.
            const bool hit = vfs.failed();
            vfs.failAt(0);

            EXPECT_EQ(db.value(u8("PRAGMA integrity_check")), u8("ok"));
            const auto stored = storedRecords(db.folder());
            // No hit means nth lies past the press's last write or sync, so the result must equal
            // the unfaulted after and this press's loop ends.
            if (!hit) {
                EXPECT_EQ(stored, after);
                EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
                break;
            }
            ++failedPresses;
            // Each table is checked on its own here, so a mix across tables still passes; the
            // both-or-neither rule is checked by the next test.
            for (const auto& [table, state] : stored) {
                EXPECT_TRUE(state == before.at(table) || posted[table].count(state))
                    << table.toStdString() << " holds a record no post produced:\n"
                    << state.toStdString();
            }
            ASSERT_FALSE(errors.isEmpty()) << "a failed post went unreported";
            EXPECT_TRUE(errors.last().contains(u8("書き込めません"))) << errors.last().toStdString();

            // The window works on: "編集終了" stores what the window holds.
            errors.clear();
            // After the error is cleared, endEdit must post without error, and every table back in
            // Browse must hold in the file exactly what the window shows; tables still in edit are
            // skipped.
            this->press(press.program->endEdit);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            const auto now = storedRecords(db.folder());
            for (tables::Table* t : records()) {
                if (t->state() == tables::Table::State::Browse) {
                    EXPECT_EQ(now.at(t->name()), recordState(*t)) << t->name().toStdString();
                }
            }
        }
        // A press whose updaters never ran posts nothing that could fail, so only presses that
        // posted must have been hit at least once.
        EXPECT_TRUE(posted.empty() || failedPresses > 0) << "no fault reached the press's posts";
        std::cout << "window faults: " << press.program->name << " " << press.button << ": " << failedPresses
                  << " failing writes or syncs" << std::endl;
        injected += failedPresses;
    }
    std::cout << "window faults: " << injected << " failing writes or syncs injected into presses" << std::endl;
}

// The presses that change both records of a visit store both or neither
// under every failing write or sync: never the fee record new beside the
// extra-fee record old. The failure is reported, both records stay in edit
// state, and the same press again stores both.
TEST_F(WindowFaults, APressChangingBothRecordsStoresBothOrNeither)
{
    int injected = 0;
    for (const Program* program : bothPrograms) {
        for (const char* button : {program->reset, program->calculate}) {
            SCOPED_TRACE(testing::Message() << program->name << " " << button);
            // On top of startVisit, the extra-fee record gets a splint and a typed amount not yet
            // stored, so both records change on the press; the box name differs between the two
            // programs.
            const auto visit = [&](const QString& folder) {
                ASSERT_NO_FATAL_FAILURE(startVisit(*program, folder));
                press(program->feeButtons[1]); // the extra-fee record holds a splint
                // ... and an amount typed into one of its boxes, still to be stored
                type(program == &multisite ? "DBEdit25" : "DBEdit2", u8("700"));
                ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            };
            std::map<QString, QString> before, after;
            {
                TempDatabase db;
                ASSERT_NO_FATAL_FAILURE(visit(db.folder()));
                before = storedRecords(db.folder());
                press(button);
                after = storedRecords(db.folder());
                ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
                // Both tables must change in the unfaulted run, or 'before or after' could not
                // tell half a visit from a whole one.
                for (const auto& [table, state] : after)
                    ASSERT_NE(state, before.at(table)) << table.toStdString() << " is not changed by the press";
            }
            int failed = 0;
            for (int nth = 1; nth < 200; ++nth) {
                SCOPED_TRACE(testing::Message() << "failing write or sync " << nth);
                TempDatabase db;
                ASSERT_NO_FATAL_FAILURE(visit(db.folder()));
                vfs.failAt(nth);
                press(button);
                const bool hit = vfs.failed();
                vfs.failAt(0);
                const auto stored = storedRecords(db.folder());
                if (!hit) {
                    EXPECT_EQ(stored, after);
                    break;
                }
                ++failed;
                // The whole map is compared, so one table new beside the other old fails.
                EXPECT_TRUE(stored == before || stored == after) << "half a visit stored";
                ASSERT_FALSE(errors.isEmpty()) << "a failed press went unreported";
                errors.clear();
                // When nothing was stored, every table must still be in edit, so the typed values
                // are not dropped and can be posted again.
                if (stored == before) {
                    for (tables::Table* t : records())
                        EXPECT_NE(t->state(), tables::Table::State::Browse)
                            << t->name().toStdString() << " dropped its edit";
                }
                // The same press again, with faults off, must store exactly the unfaulted after.
                press(button);
                EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
                EXPECT_EQ(storedRecords(db.folder()), after) << "the next press did not store both";
            }
            // At least two writes or syncs of each press must have been failed.
            EXPECT_GT(failed, 1) << "no fault reached the press";
            injected += failed;
        }
    }
    std::cout << "window faults: " << injected << " failing writes or syncs in presses changing both records"
              << std::endl;
}

// A data folder gone wrong in one way, and what the operator is told to do.
struct Environment {
    const char* name;
    const char* table;               // the table the message names
    std::vector<const char*> advice; // the message says one of these
    bool passes;                     // goes away again (then what was typed is stored after)
};

// googletest calls PrintTo to show a parameter; printing the name alone keeps a failure's output
// readable instead of a dump of the struct's bytes.
void PrintTo(const Environment& e, std::ostream* os)
{
    *os << e.name;
}

// Only the transient faults are marked passes; for those the test lifts the fault at the end and
// expects the name typed meanwhile to be stored.
const Environment environments[] = {
    {"missing data folder", "料金", {"harunire-initdb"}, false},
    {"missing table", "料金2", {"harunire-initdb"}, false},
    {"missing field", "料金", {"harunire-initdb"}, false},
    {"read-only database file", "料金", {"確かめてください"}, true},
    {"read-only data folder", "料金", {"確かめてください"}, true},
    {"locked by another writer", "料金", {"しばらく待って"}, true},
    {"full disk", "料金", {"空きを作って"}, true},
    {"not a database", "料金", {"バックアップから戻して"}, false},
};

// Combine pairs every program with every environment, so each environment runs against both
// windows.
class EnvironmentFaults : public WindowFaults,
                          public testing::WithParamInterface<std::tuple<const Program*, Environment>> {};

TEST_P(EnvironmentFaults, StartUpAndAPressReportTheTableAndWhatToDoAndLoseNothing)
{
    const auto& [program, environment] = GetParam();
    TempDatabase db;
    // Row 1 of both tables is filled, so there is stored data whose loss or change the test can
    // detect.
    db.sql(u8("INSERT INTO \"料金\" (rowid, \"氏名\", \"初検料\") VALUES (1, '山田', 10000);"
              "INSERT INTO \"料金2\" (rowid, \"金属副子\") VALUES (1, 20000)"));
    QString folder = db.folder();
    const QString name = u8(environment.name);

    sqlite3* other = nullptr;
    std::function<void()> undo;
    if (name == u8("missing data folder")) {
        // The window is pointed at a folder that is never created; the end checks that it still
        // does not exist.
        folder = db.root() + u8("/nowhere");
    } else if (name == u8("missing table")) {
        db.sql(u8("DROP TABLE \"料金2\""));
    } else if (name == u8("missing field")) {
        // The row in 料金 stays while its 再検料 column is dropped, so the table opens but that field
        // is missing.
        db.sql(u8("ALTER TABLE \"料金\" DROP COLUMN \"再検料\""));
    } else if (name.startsWith(u8("read-only"))) {
        const QString path = name.endsWith(u8("file")) ? db.file() : db.folder();
        // A shared_ptr lets undo hold a copy, keeping the ReadOnly alive until undo releases it.
        const auto readOnly = std::make_shared<ReadOnly>(path);
        ASSERT_TRUE(readOnly->ok()) << "cannot make " << path.toStdString() << " read-only here";
        undo = [readOnly] { readOnly->release(); };
    } else if (name == u8("locked by another writer")) {
        sqlite3_open(db.file().toUtf8().constData(), &other);
        // BEGIN IMMEDIATE takes SQLite's reserved write lock on a second connection and holds it
        // until undo rolls back, so the window's writes find the database busy.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        undo = [&other] {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        };
    } else if (name == u8("full disk")) {
        // Writes fail with SQLITE_FULL from the first one onward; undo switches faults off.
        vfs.failAt(1, SQLITE_FULL, true);
        undo = [this] { vfs.failAt(0); };
    } else if (name == u8("not a database")) {
        QFile file(db.file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The 48-byte line repeated 100 times gives 4800 bytes of plain text in place of the
        // database.
        file.write(QByteArray("This is a letter to the clinic, not a database.\n").repeated(100));
    }
    // Both snapshots are taken after the fault is set up; a file that cannot be opened gives an
    // empty fileBefore.
    const auto before = storedRecords(db.folder());
    const QByteArray fileBefore = [&] {
        QFile file(db.file());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // The last error must name the table in 「」 brackets and contain one of the advice strings;
    // errors is then cleared, so the next call sees only new reports.
    const auto expectAdvice = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_FALSE(errors.isEmpty()) << "nothing reported";
        const QString& message = errors.last();
        EXPECT_TRUE(message.contains(u8("「") + u8(environment.table) + u8("」"))) << message.toStdString();
        EXPECT_TRUE(std::any_of(environment.advice.begin(), environment.advice.end(),
                                [&](const char* a) { return message.contains(u8(a)); }))
            << "says nothing of what to do: " << message.toStdString();
        errors.clear();
    };

    ASSERT_NO_FATAL_FAILURE(start(*program, folder));
    EXPECT_TRUE(window->isVisible());
    expectAdvice("at start-up");
    type(program->nameBox, u8("佐藤"));
    // Transient faults press endEdit, whose post is expected to succeed once the fault is lifted;
    // the others press reset.
    press(environment.passes ? program->endEdit : program->reset);
    expectAdvice("at a press");

    // The fault is lifted before the checks, so the database can be read again.
    if (undo)
        undo();
    if (name == u8("missing data folder")) {
        EXPECT_FALSE(QDir(folder).exists()) << "a data folder was made up";
    } else if (name == u8("not a database")) {
        QFile file(db.file());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), fileBefore) << "the file was written over";
    } else if (!environment.passes) {
        EXPECT_EQ(db.value(u8("PRAGMA integrity_check")), u8("ok"));
        const auto stored = storedRecords(db.folder());
        const QString table = u8(environment.table);
        // A table whose read yields the <error> marker is skipped; any other table must hold the
        // record stored before.
        if (!stored.at(table).startsWith(u8("<error>"))) {
            EXPECT_EQ(stored.at(table), before.at(table));
        }
    } else {
        EXPECT_EQ(db.value(u8("PRAGMA integrity_check")), u8("ok"));
        EXPECT_EQ(storedRecords(db.folder()), before) << "something was stored while the folder was faulty";
        // Once the fault is gone the next press stores what was typed meanwhile.
        press(program->endEdit);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(db.stored("氏名"), u8("text:佐藤"));
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, EnvironmentFaults,
                         testing::Combine(testing::ValuesIn(bothPrograms), testing::ValuesIn(environments)),
                         [](const auto& info) {
                             // Names join program and environment with spaces and hyphens turned
                             // into underscores, because googletest accepts only letters, digits
                             // and underscores in test names.
                             QString name = QString::fromLatin1(std::get<0>(info.param)->name) + u'_'
                                            + QString::fromLatin1(std::get<1>(info.param).name);
                             return name.replace(u' ', u'_').replace(u'-', u'_').toStdString();
                         });

} // namespace
