// The presses that change both records of a visit (リセット, 計算) and closing
// the window, which stores both and keeps the day's backup, with the power
// lost at each of their writes, syncs, folder syncs and renames, and right
// after they finished, in every way the disk may come back: both records as
// before the press or both as it left them, never one of each; the press's
// records kept once it finished; a sound file; and the next post works.
#include "BothWindows.h"
#include "PowerLossModes.h"
#include "TempDatabase.h"
#include "TestHelpers.h"

#include <map>

namespace {

// Every point starts a window: fewer ways back from each than the table
// layer's own power-loss test, which goes through the same transactions.
constexpr unsigned reorderedWindowSeeds = 4;

class WindowPowerLoss : public WindowTest {
protected:
    // A visit under way with both records holding something of it: a
    // patient, a fee, a splint, and in each record something typed but not
    // yet stored.
    void startVisit(const Program& p, const QString& folder)
    {
        ASSERT_NO_FATAL_FAILURE(start(p, folder));
        press(p.forceEdit);
        type(p.nameBox, u8("山田"));
        press(p.feeButtons[0]);
        press(p.feeButtons[1]);
        type(&p == &multisite ? "DBEdit25" : "DBEdit2", u8("700"));
        type(p.nameBox, u8("山田花子"));
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    PowerLossVfs& vfs = PowerLossVfs::install();
};

TEST_F(WindowPowerLoss, APressChangingBothRecordsLeavesBothOldOrBothNew)
{
    Tally tally;
    for (const Program* program : bothPrograms) {
        for (const char* button : {program->reset, program->calculate, static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(testing::Message() << program->name << " " << (button ? button : "closing the window"));
            const auto act = [&] {
                if (button)
                    press(button);
                else
                    window->close();
            };
            std::map<QString, QString> before, after;
            {
                TempDatabase db;
                ASSERT_NO_FATAL_FAILURE(startVisit(*program, db.folder()));
                before = storedRecords(db.folder());
                act();
                window.reset();
                after = storedRecords(db.folder());
                ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
                for (const auto& [table, state] : after)
                    ASSERT_NE(state, before.at(table)) << table.toStdString() << " is not changed by the press";
            }
            everyPowerCut(
                vfs, tally, "the press",
                [&](int nth, const Mode& mode, bool& cut) {
                    TempDatabase db;
                    ASSERT_NO_FATAL_FAILURE(startVisit(*program, db.folder()));
                    vfs.settle();
                    vfs.cutAt(nth, mode.loss);
                    act();
                    window.reset(); // every connection closes: the machine is dark
                    errors.clear();
                    // Not cut: the press ran before the nth call, and the power goes right after it.
                    cut = vfs.cut();
                    everyWayBack(vfs, db.root(), mode, [&] {
                        const auto stored = storedRecords(db.folder());
                        if (cut)
                            EXPECT_TRUE(stored == before || stored == after) << "half a visit survived the power cut";
                        else
                            EXPECT_EQ(stored, after) << "the press's records were lost after it finished";
                        EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")), "ok");
                        // The day's backup, whole once it is there; closing
                        // leaves it there once it finished.
                        const QDir backups(db.root() + QStringLiteral("/backup"));
                        const QStringList kept = backups.entryList({QStringLiteral("tables-*.sqlite3")}, QDir::Files);
                        for (const QString& file : kept) {
                            EXPECT_EQ(integrityOf(backups.filePath(file)), "ok") << file.toStdString();
                        }
                        if (!button && !cut) {
                            EXPECT_EQ(kept.size(), 1) << "closing kept no backup of the day";
                        }
                        tables::Table fee(db.folder(), u8(tables::schema::feeTableName));
                        try {
                            fee.open();
                            fee.edit();
                            fee.fieldByName(u8("氏名")).setAsString(u8("次の患者"));
                            fee.post();
                        } catch (const tables::Error& e) {
                            ADD_FAILURE() << "the next post failed: " << e.what();
                        }
                    });
                },
                reorderedWindowSeeds);
        }
    }
    tally.print("window presses changing both records");
}

} // namespace
