/*
 * Checks `widgets::DBEdit`, a line edit bound through a `DataSource` to one field of the fee
 * table. Its text follows the table: it fills on open and on a post, and empties on close. Typing
 * starts an insert or edit, but the text reaches the record only when the box loses focus or the
 * table posts. Text the field cannot take is reported through the error box, and the box reverts
 * to the field's value. Typing is cut to what the Shift_JIS field can hold and may be converted to
 * katakana. The fixture gives each test a fresh database, the fee table open and an active window,
 * so focus changes really happen.
 */
#include "QtApp.h"
#include "TempDatabase.h"
#include "TestHelpers.h"

#include "platform/ErrorBox.h"
#include "tables/Error.h"
#include "tables/Table.h"
#include "widgets/DBEdit.h"
#include "widgets/DataSource.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using tables::Table;
using widgets::DBEdit;
using widgets::Ime;

namespace {

// Types text key by key, as a keyboard or an input method delivers it
// (QTest::keyClicks only carries Latin-1).
void type(QWidget* box, const QString& text)
{
    // Each character goes out as its own key event carrying that text, so kana and kanji arrive as
    // they would from an input method.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A window with data-aware boxes on the fee table of a fresh database.
class DBEditTest : public ::testing::Test {
protected:
    // The window must be active before `setFocus` produces real focus-out events, which `retype`
    // relies on.
    void SetUp() override
    {
        fee.open();
        // A second widget to move focus to, so leaving a box can be triggered.
        other = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The box is a child of the window, which owns it; once bound to the source it shows the
    // current field value at once.
    DBEdit* box(const char* field, Ime ime = Ime::Unchanged)
    {
        auto* b = new DBEdit(&window);
        b->setDataField(u8(field));
        b->setIme(ime);
        b->setDataSource(&source);
        b->show();
        return b;
    }
    // What a handler does: edit, write, post.
    void store(const char* field, const QString& text)
    {
        fee.edit();
        fee.fieldByName(u8(field)).setAsString(text);
        fee.post();
    }
    // Reads the current record buffer, which includes values not yet posted.
    QString inRecord(const char* field) { return fee.fieldByName(u8(field)).asString(); }
    // What the next program to open the table reads.
    QString stored(const char* field)
    {
        // A second `Table` on the same folder sees only what has been posted.
        Table reader(db.folder(), u8(tables::schema::feeTableName));
        reader.open();
        return reader.fieldByName(u8(field)).asString();
    }
    // Replaces the box's text the way the operator does: focus, select all, type, leave.
    void retype(DBEdit* b, const QString& text)
    {
        // Selecting everything first makes the typed text replace the old value; moving focus to
        // `other` and processing events delivers the focus-out that hands the text to the record.
        b->setFocus();
        b->selectAll();
        type(b, text);
        other->setFocus();
        QCoreApplication::processEvents();
    }

    // Member order matters: `db` must exist before `fee` uses its folder, and `fee` before
    // `source`. Destruction runs in reverse, so the window and its boxes go before the source and
    // the table they point at.
    QApplication& app = qtApp();
    TempDatabase db;
    Table fee{db.folder(), u8(tables::schema::feeTableName)};
    widgets::DataSource source{&fee};
    QWidget window;
    QLineEdit* other = nullptr;
    // Collects the error messages shown during the test, which the tests check by count and text.
    RecordedErrors errors;
};

TEST_F(DBEditTest, ShowsTheFieldAsTextAndFollowsOpenAndClose)
{
    const struct {
        const char* field;
        const char* written;
        const char* shown;
    } cases[] = {
        {"料金", "1234.50", "1234.5"},        {"保険外料金", "", ""},   {"年月日", "2024-03-05", "2024/03/05"},
        {"氏名", "山田　太郎", "山田　太郎"}, {"負傷部位数", "3", "3"}, {"個人id", "1024", "1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        DBEdit* b = box(c.field);
        store(c.field, u8(c.written));
        EXPECT_EQ(b->text(), u8(c.shown));
        fee.close();
        EXPECT_EQ(b->text(), QString());
        fee.open();
        EXPECT_EQ(b->text(), u8(c.shown));
        EXPECT_EQ(box(c.field)->text(), u8(c.shown)) << "a box bound later shows the field at once";
    }
}

// Typing into an empty table puts it in Insert state, but the field stays empty until the post
// collects the pending text.
TEST_F(DBEditTest, TypingStartsTheRecordAndThePostStoresIt)
{
    DBEdit* b = box("保険外料金");
    ASSERT_TRUE(fee.isEmpty());
    type(b, "500");
    EXPECT_EQ(fee.state(), Table::State::Insert);
    EXPECT_TRUE(b->hasPendingText());
    EXPECT_EQ(inRecord("保険外料金"), QString()) << "handed over at the post, not per key";

    fee.post();
    EXPECT_EQ(stored("保険外料金"), "500");
    EXPECT_EQ(fee.state(), Table::State::Browse);
    EXPECT_FALSE(b->hasPendingText());
}

// A handler writing another field leaves the typed text pending; a handler writing the box's own
// field replaces the typed text with the record's value.
TEST_F(DBEditTest, TypedTextSurvivesWritesToOtherFieldsButNotToItsOwn)
{
    store("保険外料金", "100");
    DBEdit* typed = box("保険外料金");
    DBEdit* overwritten = box("氏名");
    typed->selectAll();
    type(typed, "500");
    type(overwritten, "佐藤");

    fee.fieldByName(u8("料金")).setAsString("7");
    fee.fieldByName(u8("氏名")).setAsString(u8("鈴木"));
    EXPECT_EQ(typed->text(), "500");
    EXPECT_EQ(overwritten->text(), u8("鈴木")) << "the handler's write is what the record holds";

    fee.post();
    EXPECT_EQ(stored("保険外料金"), "500");
    EXPECT_EQ(stored("料金"), "7");
    EXPECT_EQ(stored("氏名"), u8("鈴木"));
}

// Leaving the box converts 0700 to 700 in the record and redisplays it, but the table stays in
// Edit and the file still holds 100.
TEST_F(DBEditTest, LeavingTheBoxPutsTheTextIntoTheRecordWithoutPosting)
{
    store("保険外料金", "100");
    DBEdit* b = box("保険外料金");
    retype(b, "0700");
    EXPECT_EQ(inRecord("保険外料金"), "700");
    EXPECT_EQ(b->text(), "700") << "the box shows the value as the field holds it";
    EXPECT_EQ(fee.state(), Table::State::Edit);
    EXPECT_EQ(stored("保険外料金"), "100");
    EXPECT_TRUE(errors.isEmpty());
}

// Closing drops the pending 5; typing into a box whose table is closed changes nothing and does
// not reopen the table.
TEST_F(DBEditTest, ClosingTheTableDropsTypedTextAndAClosedTableTakesNone)
{
    store("保険外料金", "100");
    DBEdit* b = box("保険外料金");
    type(b, "5");
    fee.close();
    EXPECT_EQ(b->text(), QString());
    EXPECT_FALSE(b->hasPendingText());

    type(b, "9");
    EXPECT_EQ(b->text(), QString());
    EXPECT_FALSE(fee.isActive());

    fee.open();
    EXPECT_EQ(b->text(), "100");
    EXPECT_EQ(stored("保険外料金"), "100");
    EXPECT_TRUE(errors.isEmpty());
}

// Each case is text the field's type cannot take: a letter in an amount, full-width digits, a
// count too large, month 13, letters in an id. Leaving the box gives exactly one error quoting the
// text and restores the box to the record's value.
TEST_F(DBEditTest, TextTheFieldCannotTakeIsReportedOnLeavingAndTheBoxShowsTheField)
{
    const struct {
        const char* field;
        const char* before;
        const char* typed;
    } cases[] = {
        {"料金", "1234", "12a"},      {"保険外料金", "", "１２"},
        {"負傷部位数", "3", "40000"}, {"年月日", "2024-03-05", "2024/13/01"},
        {"個人id", "7", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        errors.clear();
        store(c.field, u8(c.before));
        const QString shown = inRecord(c.field);
        DBEdit* b = box(c.field);
        retype(b, u8(c.typed));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(u8(c.typed))) << errors.first().toStdString();
        EXPECT_EQ(b->text(), shown);
        EXPECT_EQ(inRecord(c.field), shown);
        fee.post();
        EXPECT_EQ(stored(c.field), shown);
    }
}

// A post with unconvertible text throws, stores nothing and leaves the table in Edit. The good
// box's text has already been taken, so the next post stores it while the bad box shows 1234
// again.
TEST_F(DBEditTest, TextTheFieldCannotTakeStopsThePostAndNothingIsStored)
{
    store("料金", "1234");
    DBEdit* bad = box("料金");
    DBEdit* good = box("保険外料金");
    type(good, "500");
    bad->selectAll();
    type(bad, "1x");

    EXPECT_THROW(fee.post(), tables::ConversionError);
    EXPECT_EQ(bad->text(), "1234");
    EXPECT_EQ(stored("料金"), "1234");
    EXPECT_EQ(stored("保険外料金"), QString());
    EXPECT_EQ(fee.state(), Table::State::Edit);

    EXPECT_NO_THROW(fee.post());
    EXPECT_EQ(stored("保険外料金"), "500") << "what was handed over is stored by the next post";
}

// The limits come from the fields' Shift_JIS byte size. The `負担率` field holds 4 bytes: "100%5"
// keeps "100%", and "３割5" keeps two two-byte characters. `氏名` takes 30 one-byte or 15 two-byte
// characters. A character with no Shift_JIS code is dropped, and the wave dash and minus become
// their full-width forms. A katakana box turns typed hiragana, iteration mark included, into
// katakana.
TEST_F(DBEditTest, TextBoxesTakeOnlyWhatTheirShiftJisFieldHolds)
{
    const struct {
        const char* field;
        Ime ime;
        QString typed;
        QString shown;
    } cases[] = {
        {"負担率", Ime::Unchanged, "100%5", "100%"},
        {"負担率", Ime::Unchanged, u8("３割5"), u8("３割")},
        {"氏名", Ime::Kanji, QString(31, u'a'), QString(30, u'a')},
        {"氏名", Ime::Kanji, QString(16, u'山'), QString(15, u'山')},
        {"氏名", Ime::Kanji, u8("山田한太郎"), u8("山田太郎")},
        {"氏名", Ime::Kanji, u8("〜−"), u8("～－")},
        {"カナ氏名", Ime::Katakana, u8("やまだ　ゆうこ"), u8("ヤマダ　ユウコ")},
        {"カナ氏名", Ime::Katakana, u8("ささゝき"), u8("ササヽキ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        DBEdit* b = box(c.field, c.ime);
        b->selectAll();
        type(b, c.typed);
        EXPECT_EQ(b->text(), c.shown);
        fee.post();
        EXPECT_EQ(stored(c.field), c.shown);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// Katakana conversion applies only to typing; a stored hiragana value is shown unchanged and
// leaves nothing pending.
TEST_F(DBEditTest, AStoredValueIsShownAsItIsEvenInAKatakanaBox)
{
    store("カナ氏名", u8("やまだ"));
    DBEdit* b = box("カナ氏名", Ime::Katakana);
    EXPECT_EQ(b->text(), u8("やまだ"));
    EXPECT_FALSE(b->hasPendingText());
}

// The form file's `ime` text sets the mode and reads back unchanged. `off` also disables the input
// method with a Latin-only hint, and an empty text means Unchanged.
TEST_F(DBEditTest, ImeSettingFromTheFormFile)
{
    const struct {
        const char* name;
        Ime ime;
        bool inputMethod;
        Qt::InputMethodHints hints;
    } cases[] = {
        {"off", Ime::Off, false, Qt::ImhLatinOnly},
        {"katakana", Ime::Katakana, true, Qt::ImhNone},
        {"kanji", Ime::Kanji, true, Qt::ImhNone},
        {"", Ime::Unchanged, true, Qt::ImhNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DBEdit b;
        ASSERT_TRUE(b.setProperty("ime", u8(c.name)));
        EXPECT_EQ(b.ime(), c.ime);
        EXPECT_EQ(b.property("ime").toString(), u8(c.name));
        EXPECT_EQ(b.testAttribute(Qt::WA_InputMethodEnabled), c.inputMethod);
        EXPECT_EQ(b.inputMethodHints(), c.hints);
    }
}

// The boxes carry only names from the form; `bindDataAwareBoxes` resolves each source name and
// shows values stored before binding.
TEST_F(DBEditTest, BoxesAreBoundByTheNamesTheFormGivesThem)
{
    Table extra{db.folder(), u8(tables::schema::extraFeeTableName)};
    extra.open();
    widgets::DataSource extraSource{&extra};
    QWidget form;
    const struct {
        const char* source;
        const char* field;
    } boxes[] = {{"DataSource1", "氏名"}, {"DataSource3", "金属副子"}};
    for (const auto& b : boxes) {
        auto* edit = new DBEdit(&form);
        edit->setProperty("dataSourceName", u8(b.source));
        edit->setProperty("dataField", u8(b.field));
    }
    store("氏名", u8("山田"));
    extra.edit();
    extra.fieldByName(u8("金属副子")).setAsString("1000");
    extra.post();

    widgets::bindDataAwareBoxes(&form, {{"DataSource1", &source}, {"DataSource3", &extraSource}});
    const auto edits = form.findChildren<DBEdit*>();
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits[0]->dataSource(), &source);
    EXPECT_EQ(edits[0]->text(), u8("山田"));
    EXPECT_EQ(edits[1]->dataSource(), &extraSource);
    EXPECT_EQ(edits[1]->text(), "1000");
}

} // namespace
