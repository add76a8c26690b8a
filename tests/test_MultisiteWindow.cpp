/*
 * Tests the multi-site window as a whole against a temporary database: start-up on empty and
 * filled tables, the full and per-site resets, explicit edit and post, closing by the frame or a
 * button, broken databases, the help launcher, and a table with two rows. The fixture opens a
 * TForm1 on a database folder. Helpers fill both working records with values that read back
 * predictably, paint indicators and fill boxes, so each test can compare every field, indicator
 * and box with what one step should leave. Errors the window reports collect in errors, and most
 * tests end by checking its size or that it is empty.
 */
#include "MultisiteFixture.h"

#include "platform/ErrorBox.h"
#include "platform/Help.h"
#include "tables/Table.h"
#include "widgets/Colors.h"
#include "widgets/DBEdit.h"
#include "widgets/DataSource.h"
#include "widgets/Shape.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

using tables::Table;

namespace {

// What the operator keeps from visit to visit: the patient, the last drawn
// rate, and the long-term marks that only the other program writes.
const std::set<QString> keptByResets = {u8("個人id"),   u8("カナ氏名"), u8("氏名"),    u8("負担率"),
                                        u8("一部位目"), u8("ニ部位目"), u8("三部位目")};

// A value every field of the fee table can take, as it reads back.
QString sampleFor(const tables::FieldDef& def)
{
    switch (def.type) {
    case tables::FieldType::Currency: return u8("1234");
    case tables::FieldType::Float: return u8("4321");
    case tables::FieldType::SmallInt: return u8("3");
    case tables::FieldType::Date: return u8("2024/05/06");
    case tables::FieldType::Text: return def.size == 4 ? u8("３割") : u8("山田");
    }
    return {};
}

class MultisiteWindowTest : public MultisiteFixture {
protected:
    // Shown but not made active: focus changes send no events to an inactive
    // window, so typed text stays in its box until a press of the window
    // takes it into the record.
    void start() { start(db.folder()); }
    void start(const QString& folder)
    {
        // Assigning a new TForm1 destroys any window that form held before.
        form = std::make_unique<TForm1>(folder);
        form->show();
    }

    // Typing over a box's text as the operator does it: keys for Latin text,
    // a commit of the input method for Japanese.
    void type(const char* name, const QString& latin, const QString& japanese = {})
    {
        QLineEdit* target = box(name);
        target->setFocus();
        // Ctrl+A selects the box's text, so the typed Latin text replaces it instead of being
        // appended. The committed Japanese text then follows it, so the two read back joined.
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, latin);
        if (!japanese.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(japanese);
            QCoreApplication::sendEvent(target, &commit);
        }
    }

    // Every field of both working records holds a value, stored.
    void fillRecords()
    {
        form->records().fee.edit();
        for (const tables::FieldDef& def : tables::schema::feeFields())
            form->records().fee.fieldByName(def.qname()).setAsString(sampleFor(def));
        form->records().extraFee.edit();
        for (const tables::FieldDef& def : tables::schema::extraFeeFields())
            form->records().extraFee.fieldByName(def.qname()).setAsString(u8("1234"));
        form->records().fee.post();
        form->records().extraFee.post();
    }

    // Paints all 28 indicators, including the site indicators outside the visit-fee range.
    void paintIndicators(const QColor& colour)
    {
        for (int n = 1; n <= 28; ++n)
            shape(n)->setBrushColor(colour);
    }

    // Box n gets n*100, so Edit6 holds 600 and a test can tell which box a reset emptied.
    void fillBoxes()
    {
        for (int n = 1; n <= 6; ++n)
            siteBox(n)->setText(QString::number(n * 100));
    }

    // Every fee, total and date field empty; patient, rate and marks kept.
    void expectVisitEmptied()
    {
        for (const tables::FieldDef& def : tables::schema::feeFields()) {
            const QString name = def.qname();
            EXPECT_EQ(stored(tables::schema::feeTableName)[name], keptByResets.count(name) ? sampleFor(def) : QString())
                << name.toStdString();
        }
        // Every field of the extra-fee record must be empty.
        for (const auto& [name, value] : stored(tables::schema::extraFeeTableName))
            EXPECT_EQ(value, QString()) << name.toStdString();
    }

    // Editing only, where the fixture's editing() counts inserting too.
    bool editing(const Table* t) const { return t->state() == Table::State::Edit; }
};

// On empty tables, start-up must insert exactly one row into each of 料金 and 料金2, with every field
// stored as null. The price table must end with one row, and all three records must be left
// browsing rather than editing.
TEST_F(MultisiteWindowTest, StartUpOnEmptyTablesStoresOneEmptyRecordInEach)
{
    start();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), "1");
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金2\"")), "1");
    for (const char* table : {tables::schema::feeTableName, tables::schema::extraFeeTableName}) {
        const Record record = stored(table);
        EXPECT_FALSE(record.empty());
        for (const auto& [name, value] : record)
            EXPECT_EQ(db.stored(name.toUtf8().constData(), table), "null:") << name.toStdString();
    }
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"捻挫打撲基料金\"")), "1");
    for (const Table* t : {&form->records().fee, &form->records().extraFee, &form->records().priceList})
        EXPECT_EQ(t->state(), Table::State::Browse);
}

// Fills and stores both records, destroys the window and opens a new one. Start-up must then empty
// the visit but keep the fields in keptByResets, as the boxes show: DBEdit3 keeps its sample and
// DBEdit4 is empty.
TEST_F(MultisiteWindowTest, StartUpEmptiesTheLastVisitAndKeepsThePatientAndRate)
{
    start();
    fillRecords();
    form.reset();
    start();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    expectVisitEmptied();
    EXPECT_EQ(box("DBEdit3")->text(), u8("山田"));
    EXPECT_EQ(box("DBEdit4")->text(), QString());
}

// Button1 must whiten all 28 indicators, empty Edit1..Edit5 and DBEdit26, and leave neither record
// editing. Edit6 keeps 600 from fillBoxes and DBEdit17 keeps the rate.
TEST_F(MultisiteWindowTest, FullResetEmptiesFieldsBoxesAndIndicatorsButKeepsEdit6)
{
    start();
    fillRecords();
    paintIndicators(widgets::clLime);
    fillBoxes();
    press("Button1");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    expectVisitEmptied();
    for (int n = 1; n <= 28; ++n)
        EXPECT_EQ(shape(n)->brushColor(), widgets::clWhite) << n;
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
        EXPECT_EQ(box(name)->text(), QString()) << name;
    EXPECT_EQ(box("Edit6")->text(), u8("600"));
    EXPECT_EQ(box("DBEdit26")->text(), QString());
    EXPECT_EQ(box("DBEdit17")->text(), u8("３割"));
    EXPECT_FALSE(editing(&form->records().fee) || editing(&form->records().extraFee));
}

// Button, site number, indicators that must turn white, and fee fields that must be emptied; every
// other indicator stays lime and every other field keeps its sample.
struct SiteResetCase {
    const char* button;
    int site;
    std::set<int> whitened;
    std::set<QString> emptied;
};

void PrintTo(const SiteResetCase& c, std::ostream* os)
{
    *os << c.button;
}

class MultisiteSiteResetTest : public MultisiteWindowTest, public testing::WithParamInterface<SiteResetCase> {};

// Each site reset withdraws its own site's fees and nothing else. Sites 4
// and 5 live only in their box, so their reset must not even post the
// record, which the operator may be editing.
TEST_P(MultisiteSiteResetTest, EmptiesItsSiteOnly)
{
    const SiteResetCase& c = GetParam();
    start();
    fillRecords();
    paintIndicators(widgets::clLime);
    fillBoxes();
    // Button76 puts both records into edit and the typed name stays unposted, so the stored 氏名
    // afterwards shows whether the reset posted the fee record.
    press("Button76");
    type("DBEdit3", u8("Sato"));

    press(c.button);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    for (int n = 1; n <= 28; ++n)
        EXPECT_EQ(shape(n)->brushColor(), c.whitened.count(n) ? widgets::clWhite : widgets::clLime) << n;
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(siteBox(n)->text(), n == c.site ? QString() : QString::number(n * 100)) << n;
    const Record fee = stored(tables::schema::feeTableName);
    for (const tables::FieldDef& def : tables::schema::feeFields()) {
        if (def.qname() == u8("氏名"))
            continue;
        EXPECT_EQ(fee.at(def.qname()), c.emptied.count(def.qname()) ? QString() : sampleFor(def)) << def.name;
    }
    // Resets for sites 1..3 post, which stores the typed name and ends editing; sites 4 and 5
    // leave the fee record editing with the old stored name.
    const bool touchesRecord = c.site <= 3;
    EXPECT_EQ(fee.at(u8("氏名")), touchesRecord ? u8("Sato") : u8("山田"));
    EXPECT_EQ(editing(&form->records().fee), !touchesRecord);
    // The extra-fee record's splint field keeps its sample under every site reset.
    EXPECT_EQ(stored(tables::schema::extraFeeTableName).at(u8("金属副子")), u8("1234"));
}

// Site n's indicators are 25+n, n, n+3 and n+6 (site 2, for example, whitens 27, 2, 5 and 8), and
// its fields end in the site number.
INSTANTIATE_TEST_SUITE_P(
    Sites, MultisiteSiteResetTest,
    testing::Values(
        SiteResetCase{"Button105", 1, {26, 1, 4, 7}, {u8("後療料1"), u8("温罨法料1"), u8("電療料1"), u8("冷罨法料1")}},
        SiteResetCase{"Button106", 2, {27, 2, 5, 8}, {u8("後療料2"), u8("温罨法料2"), u8("電療料2"), u8("冷罨法料2")}},
        SiteResetCase{"Button107", 3, {28, 3, 6, 9}, {u8("後療料3"), u8("温罨法料3"), u8("電療料3"), u8("冷罨法料3")}},
        SiteResetCase{"Button108", 4, {}, {}}, SiteResetCase{"Button109", 5, {}, {}}),
    [](const testing::TestParamInfo<SiteResetCase>& info) { return std::string(info.param.button); });

// The stored name stays empty until Button77 posts both records. After that, both typed values are
// stored and the box shows the joined Latin and Japanese text.
TEST_F(MultisiteWindowTest, ForceEditThenTypingThenEndEditStoresWhatWasTyped)
{
    start();
    press("Button76");
    EXPECT_TRUE(editing(&form->records().fee));
    EXPECT_TRUE(editing(&form->records().extraFee));
    type("DBEdit3", u8("Yamada"), u8("太郎"));
    type("DBEdit24", u8("120"));
    EXPECT_EQ(stored(tables::schema::feeTableName).at(u8("氏名")), QString()) << "nothing stored before 編集終了";

    press("Button77");

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(stored(tables::schema::feeTableName).at(u8("氏名")), u8("Yamada太郎"));
    EXPECT_EQ(stored(tables::schema::extraFeeTableName).at(u8("金属副子")), u8("120"));
    EXPECT_EQ(box("DBEdit3")->text(), u8("Yamada太郎"));
    EXPECT_FALSE(editing(&form->records().fee) || editing(&form->records().extraFee));
}

TEST_F(MultisiteWindowTest, ClosingTheWindowOrPressingBackStoresBothRecords)
{
    // Runs once closing through the window frame and once through Button75, typing a different
    // name each time so a value left from the first pass cannot satisfy the second; form.reset()
    // destroys the window before the next pass.
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "戻る" : "window frame");
        start();
        type("DBEdit3", byButton ? u8("Kato") : u8("Ito"));
        type("DBEdit25", u8("300"));
        if (byButton)
            press("Button75");
        else
            EXPECT_TRUE(form->close());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(stored(tables::schema::feeTableName).at(u8("氏名")), byButton ? u8("Kato") : u8("Ito"));
        EXPECT_EQ(stored(tables::schema::extraFeeTableName).at(u8("夜間暴風難路")), u8("300"));
        form.reset();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(MultisiteWindowTest, AFailedCloseKeepsTheWindowOpenAndReportsAgainAtEachAttempt)
{
    start();
    type("DBEdit3", u8("Sato"));
    type("DBEdit25", u8("300"));
    // Renaming 料金2 makes storing the extra-fee record fail. Each close attempt then returns false,
    // leaves the window visible and adds exactly one error, and the fee name stays empty, so the
    // fee record is not stored either.
    db.sql(u8("ALTER TABLE \"料金2\" RENAME TO \"held\""));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(errors.size(), attempt);
    }
    EXPECT_EQ(stored(tables::schema::feeTableName).at(u8("氏名")), u8("")) << "half the visit stored";

    // After the rename is undone, the close succeeds without a new error and both typed values are
    // stored.
    db.sql(u8("ALTER TABLE \"held\" RENAME TO \"料金2\""));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(stored(tables::schema::feeTableName).at(u8("氏名")), u8("Sato"));
    EXPECT_EQ(stored(tables::schema::extraFeeTableName).at(u8("夜間暴風難路")), u8("300"));
    EXPECT_EQ(errors.size(), 2);
}

// A database the window cannot work with is reported, and the window opens
// all the same. Closing it then reports again, but only keeps the window open
// when something the operator entered would be lost.
struct BrokenDatabaseCase {
    const char* what;
    // With an empty string, the window is pointed at a folder under the database root that is
    // never created.
    const char* arrange; // SQL; empty: the data folder is missing
    // Total number of errors once the window has closed, counting the one reported on opening.
    int reportsAfterClose;
};

TEST_F(MultisiteWindowTest, ABrokenDatabaseIsReportedAndTheWindowStillOpensAndCloses)
{
    // Only the missing-field case closes without a second report; the folder and table cases
    // report again on close.
    const BrokenDatabaseCase cases[] = {
        {"missing folder", "", 2},
        {"missing extra-fee table", "DROP TABLE \"料金2\"", 2},
        {"missing fee field", "ALTER TABLE \"料金\" DROP COLUMN \"料金\"", 1},
    };
    for (const BrokenDatabaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own temporary database and clears errors, so the counts belong to
        // that case alone.
        TempDatabase broken;
        errors.clear();
        if (*c.arrange)
            broken.sql(u8(c.arrange));
        start(*c.arrange ? broken.folder() : broken.root() + u8("/nowhere"));
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(control<QPushButton>(u8("Button1"))->isVisible());
        EXPECT_TRUE(form->close());
        EXPECT_EQ(errors.size(), c.reportsAfterClose);
        form.reset();
    }
}

TEST_F(MultisiteWindowTest, AnErrorStopsTheHandlerAtThatStep)
{
    // With 冷罨法料1 dropped, start-up already reports once. Button105 then whitens indicators 26 and
    // 7, stops at the failing field with one more error, and leaves Edit1 at 100 from fillBoxes.
    db.sql(u8("ALTER TABLE \"料金\" DROP COLUMN \"冷罨法料1\""));
    start();
    ASSERT_EQ(errors.size(), 1) << "the start-up reset needs the field too";
    fillBoxes();
    paintIndicators(widgets::clLime);

    press("Button105");

    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(shape(26)->brushColor(), widgets::clWhite) << "before the failing step";
    EXPECT_EQ(shape(7)->brushColor(), widgets::clWhite);
    EXPECT_EQ(box("Edit1")->text(), u8("100")) << "after the failing step";
}

// リセット empties the fee record in the window's own order and stops at the
// first field the file lacks: what came before stays emptied, to be stored by
// the next post, and what comes after keeps its value.
TEST_F(MultisiteWindowTest, AFullResetStoppedByAMissingFieldHasEmptiedOnlyTheFieldsBeforeIt)
{
    db.sql(u8("ALTER TABLE \"料金\" DROP COLUMN \"負傷部位数\""));
    start();
    ASSERT_EQ(errors.size(), 1) << "the start-up reset needs the field too";
    // Fills and stores every fee field except the dropped one, so afterwards an emptied field
    // reads empty and a kept field reads non-empty.
    form->records().fee.edit();
    for (const tables::FieldDef& def : tables::schema::feeFields())
        if (def.qname() != u8("負傷部位数"))
            form->records().fee.fieldByName(def.qname()).setAsString(sampleFor(def));
    form->records().fee.post();

    press("Button1");
    ASSERT_EQ(errors.size(), 2);
    // Button77 posts what the stopped reset had already emptied in the working record.
    press("Button77");

    for (const char* before : {"初検料", "冷罨法料3", "施療料1"})
        EXPECT_EQ(stored(before, tables::schema::feeTableName), QString()) << before;
    for (const char* after : {"保険料金合計", "窓口料金", "料金"})
        EXPECT_NE(stored(after, tables::schema::feeTableName), QString()) << after;
}

// Button74 empties only Edit6: the site boxes keep their values, the fee record stays in the edit
// that typing started, and the typed name is not stored.
TEST_F(MultisiteWindowTest, InsuranceFreeFeeButtonEmptiesEdit6AndTouchesNoTable)
{
    start();
    fillBoxes();
    type("DBEdit3", u8("Sato"));
    press("Button74");
    EXPECT_EQ(box("Edit6")->text(), QString());
    EXPECT_EQ(box("Edit1")->text(), u8("100"));
    EXPECT_TRUE(editing(&form->records().fee));
    EXPECT_EQ(stored(tables::schema::feeTableName).at(u8("氏名")), QString());
}

class MultisiteHelpTest : public MultisiteWindowTest {
protected:
    // Points the data-root environment variable at the test database for the fixture's lifetime;
    // the destructor writes back the value read here.
    MultisiteHelpTest() : previousRoot(qgetenv("HARUNIRE_ROOT")) { qputenv("HARUNIRE_ROOT", db.root().toLocal8Bit()); }
    ~MultisiteHelpTest() override { qputenv("HARUNIRE_ROOT", previousRoot); }
    QByteArray previousRoot;
};

TEST_F(MultisiteHelpTest, HelpStartsKikyoguideFromTheDataRootWithoutArguments)
{
    // Writes a shell script at the program path the window is expected to use; the script writes
    // its argument count into a file with ".ran" appended to its own path, and the owner-execute
    // bit lets it run.
    const QString program = db.root() + u8("/kikyoguide");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$#\" > \"$0.ran\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    start();

    press("Button110");

    QFile ran(program + u8(".ran"));
    // Polls every 50 ms for up to about 5 s, because the file appears only once the started script
    // has run.
    for (int waited = 0; !ran.exists() && waited < 5000; waited += 50)
        QTest::qWait(50);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    // A count of "0" shows that the program was started with no arguments.
    EXPECT_EQ(ran.readAll().trimmed(), "0");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A press that does nothing at all reads as a broken button: the box names
// the help and says what to do, and the window stays as it was.
TEST_F(MultisiteHelpTest, HelpWithTheProgramMissingSaysWhatToDo)
{
    start();
    // Counts visible top-level widgets before and after the press, to check that the press opened
    // no window; qWait gives the launch time to fail before the checks.
    const auto visibleWindows = [] {
        int n = 0;
        for (const QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible();
        return n;
    };
    const int before = visibleWindows();
    press("Button110");
    QTest::qWait(200);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(db.root() + u8("/kikyoguide"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(u8("メニューからこの画面を開き直す"))) << errors[0].toStdString();
    EXPECT_EQ(visibleWindows(), before);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MultisiteWindowTest, WithTwoRecordsOnlyTheFirstIsTouched)
{
    // Puts two rows in each table. The second rows' quoted values are read before and after and
    // must not change, while the first row takes the typed name and loses 初検料 to the start-up
    // reset.
    db.sql(u8("INSERT INTO \"料金\" (rowid, \"氏名\", \"初検料\", \"保険料金合計\") VALUES "
              "(1, 'first', 15500000, 20000000), (2, 'second', 15500000, 30000000)"));
    db.sql(u8("INSERT INTO \"料金2\" (rowid, \"金属副子\") VALUES (1, 10000000), (2, 20000000)"));
    // quote() renders NULL and text differently, so an emptied field reads back as NULL rather
    // than ''.
    const QString second =
        u8("SELECT quote(\"氏名\") || quote(\"初検料\") || quote(\"保険料金合計\") FROM \"料金\" WHERE rowid = 2");
    const QString secondExtra = u8("SELECT quote(\"金属副子\") FROM \"料金2\" WHERE rowid = 2");
    const QString before = db.value(second);
    const QString beforeExtra = db.value(secondExtra);

    start();
    type("DBEdit3", u8("Sato"));
    press("Button77");
    press("Button105");
    EXPECT_TRUE(form->close());

    EXPECT_EQ(db.value(second), before);
    EXPECT_EQ(db.value(secondExtra), beforeExtra);
    EXPECT_EQ(db.value(u8("SELECT quote(\"氏名\") || quote(\"初検料\") FROM \"料金\" WHERE rowid = 1")),
              u8("'Sato'NULL"));
    EXPECT_EQ(db.value(u8("SELECT quote(\"金属副子\") FROM \"料金2\" WHERE rowid = 1")), u8("NULL"));
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), "2");
}

} // namespace
