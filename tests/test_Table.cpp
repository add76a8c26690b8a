/*
 * Exercises Table, which reads and writes only the first record of one table in the SQLite file
 * found in a folder, through a cycle of open, edit, field writes and post. Open loads the record
 * into a buffer in Browse state; edit moves to Insert when the table is empty or to Edit when a
 * record exists; the setAs calls convert through each field's declared type and throw
 * ConversionError on a value that doesn't fit; post runs any updaters and then stores the buffer,
 * returning to Browse. Trouble with the file itself (missing, junk, read-only, locked, replaced,
 * reshaped) must surface as DatabaseError naming the table or field while keeping the unposted
 * edit. TempDatabase supplies a fresh database for each test and reads stored values back as
 * storage class and value joined by a colon.
 */
#include "Accounts.h"
#include "ReadOnly.h"
#include "TempDatabase.h"
#include "TestHelpers.h"
#include "tables/Error.h"
#include "tables/Table.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace tables;

namespace {
// Gives each test its own TempDatabase and three unopened Tables on it; members are built in
// declaration order, so the database exists before any Table names its folder.
class TableTest : public testing::Test {
protected:
    TempDatabase db;
    Table fee{db.folder(), u8(schema::feeTableName)};
    Table extra{db.folder(), u8(schema::extraFeeTableName)};
    Table base{db.folder(), u8(schema::priceListTableName)};

    // Shorthand for the fee table only; fieldByName throws DatabaseError on a closed table, so
    // callers open fee first.
    Field& f(const char* name) { return fee.fieldByName(u8(name)); }
    // Closes and opens fee again, dropping any unposted edit so that the next reads come from the
    // file rather than from the buffer.
    void reopen()
    {
        fee.close();
        fee.open();
    }
};

TEST_F(TableTest, EditOnAnEmptyTableStartsTheRecordAndPostStoresIt)
{
    fee.open();
    EXPECT_TRUE(fee.isEmpty());
    // An empty table still has a buffer: every field reads as null, which shows as the empty text
    // and as a default Currency.
    EXPECT_EQ(f("初検料").asString(), "");
    EXPECT_EQ(f("初検料").asCurrency(), Currency());
    // With no record to edit, edit enters Insert, so the post that follows adds the table's single
    // row.
    fee.edit();
    EXPECT_EQ(fee.state(), Table::State::Insert);
    f("初検料").setAsString(u8("1550"));
    fee.post();
    EXPECT_EQ(fee.state(), Table::State::Browse);
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), "1");

    fee.edit(); // from now on the stored record is edited, not a new one
    EXPECT_EQ(fee.state(), Table::State::Edit);
    f("初検料").setAsString(u8("410"));
    fee.post();
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), "1");
    // 410 yen is stored as 4100000, the integer Currency keeps in ten-thousandths: 410 × 10000.
    EXPECT_EQ(db.stored("初検料"), "integer:4100000");
}

TEST_F(TableTest, OnlyTheFirstRecordIsEverReadOrWritten)
{
    // The record read is the one with rowid 7; rows 8 and 9 must stay as they were, which the
    // rowid-ordered check below shows.
    db.sql(u8("INSERT INTO \"料金\" (rowid, \"氏名\") VALUES (7, 'first'), (9, 'second')"));
    db.sql(u8("INSERT INTO \"料金\" (rowid, \"氏名\") VALUES (8, 'middle')"));
    fee.open();
    EXPECT_EQ(f("氏名").asString(), "first");
    fee.edit();
    f("氏名").setAsString(u8("changed"));
    fee.post();
    // group_concat over rows sorted by rowid joins all three names into one string, so a write to
    // any other row would show.
    EXPECT_EQ(db.value(u8("SELECT group_concat(\"氏名\", ',') FROM (SELECT \"氏名\" FROM \"料金\" ORDER BY rowid)")),
              "changed,middle,second");
}

TEST_F(TableTest, CloseDropsUnpostedChanges)
{
    fee.open();
    fee.edit();
    f("氏名").setAsString(u8("山田"));
    fee.post();
    fee.edit();
    f("氏名").setAsString(u8("鈴木"));
    // reopen closes the table while it is still in Edit, so the second name never reaches the
    // file.
    reopen();
    EXPECT_EQ(f("氏名").asString(), u8("山田"));
    EXPECT_EQ(fee.state(), Table::State::Browse);
}

TEST_F(TableTest, FieldsStoreAsTheContractSays)
{
    fee.open();
    fee.edit();
    f("料金").setAsString(u8("1234"));
    f("保険外料金").setAsString(u8("-3.25"));
    // Zero is a value: it is stored as integer 0, not as null.
    f("一部負担金").setAsCurrency(Currency::fromYen(0));
    f("負傷部位数").setAsInteger(3);
    f("年月日").setAsDate(QDate(2026, 12, 11));
    // 個人id takes its digits as text but stores them as a real, so 12345 is 12345.0 in the file and
    // 12345 through asString.
    f("個人id").setAsString(u8("12345"));
    f("負担率").setAsString(u8("３割"));
    f("初検料").setAsString(u8(""));
    fee.post();

    // As the file holds them: currencies are integers in ten-thousandths (1234 → 12340000, -3.25 →
    // -32500), dates are ISO text, and 氏名, never set, stays null.
    const std::pair<const char*, const char*> stored[] = {
        {"料金", "integer:12340000"},
        {"保険外料金", "integer:-32500"},
        {"一部負担金", "integer:0"},
        {"負傷部位数", "integer:3"},
        {"年月日", "text:2026-12-11"},
        {"個人id", "real:12345.0"},
        {"負担率", "text:３割"},
        {"初検料", "null:"},
        {"氏名", "null:"},
    };
    for (const auto& [field, expected] : stored)
        EXPECT_EQ(db.stored(field), u8(expected)) << field;

    // Reading after a reopen checks the conversion from storage rather than the buffer's copy.
    reopen();
    // asString shows dates with slashes (2026/12/11) though the file holds 2026-12-11, and drops
    // the real's trailing .0.
    const std::pair<const char*, const char*> shown[] = {
        {"料金", "1234"},         {"保険外料金", "-3.25"}, {"一部負担金", "0"}, {"負傷部位数", "3"},
        {"年月日", "2026/12/11"}, {"個人id", "12345"},     {"負担率", "３割"},  {"初検料", ""},
    };
    for (const auto& [field, expected] : shown)
        EXPECT_EQ(f(field).asString(), u8(expected)) << field;
    EXPECT_EQ(f("料金").asCurrency().units(), 12340000);
    EXPECT_EQ(f("年月日").asDate(), QDate(2026, 12, 11));
}

TEST_F(TableTest, TheEmptyTextEmptiesEveryKindOfField)
{
    fee.open();
    fee.edit();
    // One field of each kind; each is first given a value so that the empty text must actually
    // clear it.
    for (const char* name : {"負傷部位数", "年", "年月日", "初検料", "個人id", "負担率"}) {
        // 年月日 needs a date in the slash form; every other field here accepts 1.
        f(name).setAsString(name == std::string("年月日") ? u8("2026/01/02") : u8("1"));
        f(name).setAsString(u8(""));
        EXPECT_TRUE(f(name).isNull()) << name;
    }
    fee.post();
    for (const char* name : {"負傷部位数", "年", "年月日", "初検料", "個人id", "負担率"})
        EXPECT_EQ(db.stored(name), "null:") << name;
}

// Typed integers and numbers: ASCII digits, an optional sign, white space
// around; nine digits at most for an integer, three for an exponent.
TEST_F(TableTest, TypedIntegersAndNumbersAreReadAtTheEdgesOfTheirFormat)
{
    // stored is the file's storage class and value after the post, or nullptr when the text must
    // be refused.
    struct Case {
        const char* field;
        const char* text;
        const char* stored;
    };
    // The edges: nine digits pass and ten fail, leading zeros counted (000000012 against
    // 0000000012); -32768 fits 負傷部位数; a sign must touch its digits; full-width digits and the
    // ideographic space U+3000 are refused; an exponent needs one to three digits, so 1e, 1e+ and
    // 1e1234 fail; a lone point, a leading e or a second point fails.
    const Case cases[] = {
        {"負傷部位数", " 12 ", "integer:12"},
        {"負傷部位数", "+7", "integer:7"},
        {"負傷部位数", "-32768", "integer:-32768"},
        {"負傷部位数", "\t3\n", "integer:3"},
        {"負傷部位数", "000000012", "integer:12"},
        {"負傷部位数", "1 2", nullptr},
        {"負傷部位数", "+ 1", nullptr},
        {"負傷部位数", "0000000012", nullptr},
        {"負傷部位数", "３", nullptr},
        {"負傷部位数", "\u30001", nullptr},
        {"個人id", ".5", "real:0.5"},
        {"個人id", "5.", "real:5.0"},
        {"個人id", "-1.5e2", "real:-150.0"},
        {"個人id", " 2E+3 ", "real:2000.0"},
        {"個人id", ".", nullptr},
        {"個人id", "e5", nullptr},
        {"個人id", "1e", nullptr},
        {"個人id", "1e1234", nullptr},
        {"個人id", "1.2.3", nullptr},
        {"個人id", "1e+", nullptr},
        {"個人id", "１", nullptr},
    };
    fee.open();
    fee.edit();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " <- [" << c.text << "]");
        // Each case starts from a cleared field so that a value left by the previous case cannot
        // pass for this case's result.
        f(c.field).clear();
        if (!c.stored) {
            EXPECT_THROW(f(c.field).setAsString(u8(c.text)), ConversionError);
            continue;
        }
        f(c.field).setAsString(u8(c.text));
        // Each accepted text is posted and read from the file, then edit is entered again for the
        // next case; refused texts skip both.
        fee.post();
        EXPECT_EQ(db.stored(c.field), u8(c.stored));
        fee.edit();
    }
}

TEST(DeclaredTypes, OnlyTheSchemasSpellingsAreUnderstood)
{
    struct Case {
        const char* declared;
        bool understood;
        FieldType type;
        int size;
    };
    // The size must be 1 to 9999 in ASCII digits; spaces may stand around the name and inside the
    // parentheses and lower case is accepted, but nothing may follow the closing parenthesis, and
    // bare TEXT is not understood; smallint carries size 0.
    const Case cases[] = {
        {"VARCHAR(20)", true, FieldType::Text, 20},
        {" varchar ( 12 ) ", true, FieldType::Text, 12},
        {"VARCHAR(9999)", true, FieldType::Text, 9999},
        {"smallint", true, FieldType::SmallInt, 0},
        {"VARCHAR(0)", false, {}, 0},
        {"VARCHAR(12345)", false, {}, 0},
        {"VARCHAR(1 2)", false, {}, 0},
        {"VARCHAR(12)x", false, {}, 0},
        {"VARCHAR()", false, {}, 0},
        {"VARCHAR(１２)", false, {}, 0},
        {"TEXT", false, {}, 0},
        {"VARCHAR 12", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        // Preset to values no case expects, so a parse that claims success but leaves them
        // untouched fails the checks.
        FieldType type = FieldType::Date;
        int size = -1;
        ASSERT_EQ(parseDeclaredType(u8(c.declared), type, size), c.understood);
        if (c.understood) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(size, c.size);
        }
    }
}

TEST_F(TableTest, TextAFieldCannotTakeIsRefusedAndLeavesTheFieldAsItWas)
{
    struct Case {
        const char* field;
        const char* text;
    };
    // Each text here must be refused: 保険外料金 takes no exponent, no full-width digits and not
    // 99999999999999999 though 個人id takes 1e3-style text; 負傷部位数 refuses a fraction and 40000; 年月日
    // refuses month 13; 氏名 refuses 32 bytes where 30 fit.
    const Case cases[] = {
        {"保険外料金", "abc"},
        {"保険外料金", "1e3"},
        {"保険外料金", "１０００"},
        {"保険外料金", "99999999999999999"},
        {"負傷部位数", "1.5"},
        {"負傷部位数", "40000"},
        {"負傷部位数", "x"},
        {"年月日", "2026/13/01"},
        {"年月日", "tomorrow"},
        {"個人id", "12a"},
        {"個人id", "nan"},
        {"負担率", "３割引"},
        {"負担率", "100%%"},
        {"氏名", "あいうえおかきくけこさしすせそた"}, // 16 full-width: 32 bytes
        {"氏名", "😀"},
        {"カナ氏名", "〜"},
    };
    fee.open();
    fee.edit();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " <- " << c.text);
        Field& field = f(c.field);
        // Captured before the write so that a refused text can be shown to leave the buffer as it
        // was, and the message checked to name the field.
        const QString before = field.asString();
        try {
            field.setAsString(u8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.message().contains(u8(c.field))) << e.what();
        }
        EXPECT_EQ(field.asString(), before);
    }
}

TEST_F(TableTest, TextFieldsHoldTheirFullShiftJisSize)
{
    fee.open();
    fee.edit();
    // Each of these is four bytes in Shift JIS, and each must read back unchanged.
    for (const char* rate : {"100%", "３割", "０割"}) {
        f("負担率").setAsString(u8(rate));
        EXPECT_EQ(f("負担率").asString(), u8(rate));
    }
    f("氏名").setAsString(u8("あいうえおかきくけこさしすせそ"));     // 15 full-width = 30 bytes
    f("カナ氏名").setAsString(u8("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎ")); // 30 half-width
    fee.post();
    EXPECT_EQ(db.stored("氏名"), u8("text:あいうえおかきくけこさしすせそ"));
}

TEST_F(TableTest, ValuesAreBoundNeverSpliced)
{
    // Quotes, a semicolon and a comment marker: pasted into the SQL this would end the statement
    // and drop the table; bound as a parameter it is stored as text.
    const QString hostile = u8("'); DROP TABLE \"料金\";--");
    fee.open();
    fee.edit();
    f("カナ氏名").setAsString(hostile.left(30));
    fee.post();
    EXPECT_EQ(db.stored("カナ氏名"), u8("text:") + hostile.left(30));
}

TEST_F(TableTest, WritingOutsideEditStateIsAnError)
{
    fee.open();
    // In Browse a field write throws DatabaseError rather than starting an edit.
    EXPECT_THROW(f("初検料").setAsString(u8("1")), DatabaseError);
    fee.post(); // browse: nothing to do
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), "0");
    fee.close();
    // After close both edit and fieldByName throw: there is no buffer left.
    EXPECT_THROW(fee.edit(), DatabaseError);
    EXPECT_THROW(fee.fieldByName(u8("初検料")), DatabaseError);
}

TEST_F(TableTest, UpdatersRunBeforeThePostAndAThrowAbortsIt)
{
    fee.open();
    fee.edit();
    int calls = 0;
    // addUpdater returns an id for removeUpdater; the callback runs once inside post, before the
    // buffer is stored, so what it writes is stored with the rest.
    const int id = fee.addUpdater([&] {
        ++calls;
        f("氏名").setAsString(u8("typed"));
    });
    fee.post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(db.stored("氏名"), u8("text:typed"));
    // Removed so that the throwing updater below is the only one registered.
    fee.removeUpdater(id);

    fee.addUpdater([] { throw ConversionError(u8("bad")); });
    fee.edit();
    f("初検料").setAsString(u8("5"));
    // The updater's exception leaves post before any write: the state stays Edit and 初検料 stays
    // null in the file.
    EXPECT_THROW(fee.post(), ConversionError);
    EXPECT_EQ(fee.state(), Table::State::Edit);
    EXPECT_EQ(db.stored("初検料"), "null:");
}

TEST_F(TableTest, SignalsEveryChangeOfTheBufferAndOfTheEditState)
{
    QSignalSpy record(&fee, &Table::changed);
    QSignalSpy state(&fee, &Table::stateChanged);
    fee.open();
    fee.edit();
    f("初検料").setAsString(u8("1"));
    fee.post();
    fee.edit();
    fee.post(); // nothing changed: still leaves edit state
    fee.close();
    // changed fires on open, on the one field write and on close; the second edit and its post,
    // which change nothing, add none.
    EXPECT_EQ(record.count(), 3); // open, the write, close
    // Four is the number of edit and post calls made here; the open and the close are counted only
    // by changed.
    EXPECT_EQ(state.count(), 4);
    EXPECT_EQ(fee.state(), Table::State::Inactive);
}

// Writing back a record nobody changed would put the values we read over
// what another program stored since.
TEST_F(TableTest, APostOfAnUnchangedRecordWritesNothing)
{
    // 15500000 is 1550 in the ten-thousandths Currency stores, so the write below gives the field
    // the value it already holds.
    db.sql(u8("INSERT INTO \"料金\" (\"氏名\", \"初検料\") VALUES ('read', 15500000)"));
    fee.open();
    fee.edit();
    // Writing the value already held leaves the record unchanged, so the post below must not write
    // the row.
    f("初検料").setAsString(u8("1550")); // the value it already has
    // Another connection changes the row between the edit and the post; writing the read values
    // back would overwrite it.
    db.sql(u8("UPDATE \"料金\" SET \"氏名\" = 'stored since'"));
    fee.post();
    EXPECT_EQ(fee.state(), Table::State::Browse);
    EXPECT_EQ(db.stored("氏名"), u8("text:stored since"));

    fee.edit();
    f("氏名").setAsString(u8("typed"));
    fee.post();
    EXPECT_EQ(db.stored("氏名"), u8("text:typed")) << "a changed record is stored whole";
    // 初検料 is written with the rest of the buffer and still holds 15500000.
    EXPECT_EQ(db.stored("初検料"), "integer:15500000");
}

TEST_F(TableTest, EditAndPostOnAnEmptyTableStoreTheEmptyRecord)
{
    fee.open();
    fee.edit();
    // An edit with no field writes still inserts, so an empty table gets its one record.
    fee.post();
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), "1");
}

// What boxes see: one change for the pair, never the closed table between.
TEST_F(TableTest, ReopenDropsUnpostedChangesAndSignalsOnce)
{
    db.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('stored')"));
    fee.open();
    fee.edit();
    f("氏名").setAsString(u8("typed"));
    // Made after the edit so that only the signals of reopen are counted.
    QSignalSpy spy(&fee, &Table::changed);
    // reopen reloads the record from the file, losing typed, and emits changed once rather than
    // once for the close and once for the open.
    fee.reopen();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(fee.state(), Table::State::Browse);
    EXPECT_EQ(f("氏名").asString(), "stored");

    fee.close();
    fee.reopen(); // a closed table just opens
    EXPECT_TRUE(fee.isActive());

    // With the file deleted the open inside reopen fails; the table is left closed and still
    // signals that change.
    ASSERT_TRUE(QFile::remove(db.file()));
    spy.clear();
    EXPECT_THROW(fee.reopen(), DatabaseError);
    EXPECT_FALSE(fee.isActive());
    EXPECT_EQ(spy.count(), 1) << "the boxes must learn the table closed";
}

TEST_F(TableTest, ARecordDeletedBehindOurBackIsStoredAgain)
{
    fee.open();
    fee.edit();
    f("氏名").setAsString(u8("a"));
    fee.post();
    // Another connection deletes the row between two posts; the next edit and post must still
    // leave a record holding b.
    db.sql(u8("DELETE FROM \"料金\""));
    fee.edit();
    f("氏名").setAsString(u8("b"));
    fee.post();
    EXPECT_EQ(db.stored("氏名"), u8("text:b"));
}

TEST_F(TableTest, PriceListTableReadsTheSamplePrices)
{
    base.open();
    EXPECT_EQ(base.fieldByName(u8("初検料")).asString(), "1550");
    // 7500 units is 0.75 at the ten-thousandths scale.
    EXPECT_EQ(base.fieldByName(u8("長期逓減率")).asCurrency().units(), 7500);
    EXPECT_EQ(base.fieldByName(u8("往療料2から4ｋｍ")).asString(), "2300");
}

TEST(TypedFieldList, OpenFailsNamingAMissingOrMistypedField)
{
    struct Case {
        const char* change;
        const char* named;
    };
    // Two cases remove the field, by rename or drop; two keep the name but redeclare it, 初検料 as
    // VARCHAR(10) and 負担率 as VARCHAR(2), which the field list must reject.
    const Case cases[] = {
        {"ALTER TABLE \"料金\" RENAME COLUMN \"ニ部位目\" TO \"二部位目\"", "ニ部位目"},
        {"ALTER TABLE \"料金\" DROP COLUMN \"三部位目\"", "三部位目"},
        {"ALTER TABLE \"料金\" DROP COLUMN \"初検料\"; ALTER TABLE \"料金\" ADD COLUMN \"初検料\" VARCHAR(10)",
         "初検料"},
        {"ALTER TABLE \"料金\" DROP COLUMN \"負担率\"; ALTER TABLE \"料金\" ADD COLUMN \"負担率\" VARCHAR(2)",
         "負担率"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        TempDatabase db;
        db.sql(u8(c.change));

        Table typed(db.folder(), u8(schema::feeTableName));
        // With a field list the open checks the listed fields against the file and fails with a
        // message naming the one that is missing or mistyped.
        typed.setFieldDefs(schema::feeFields());
        try {
            typed.open();
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(u8(c.named))) << e.what();
        }
        // A failed open leaves the table inactive.
        EXPECT_FALSE(typed.isActive());

        // Without the list the table opens; only asking for the field fails.
        Table untyped(db.folder(), u8(schema::feeTableName));
        untyped.open();
        EXPECT_NO_THROW(untyped.fieldByName(u8("氏名")));
        // Only a field whose name is gone from the file is checked here; a redeclared field is
        // still found by name.
        if (!untyped.findField(u8(c.named))) {
            EXPECT_THROW(untyped.fieldByName(u8(c.named)), DatabaseError);
        }
    }
}

// The open must throw DatabaseError whose message contains mentions; any other exception escapes
// and fails the test.
void expectOpenFails(Table& t, const QString& mentions)
{
    try {
        t.open();
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(mentions)) << e.what();
    }
}

// The programs close and reopen tables within one press, and the other
// program or the operator may change the file in between: every open must
// see the file as it is now, never a connection's memory of an older one.
TEST(TableReopen, SeesTheFileAsItIsAtTheOpen)
{
    struct Case {
        const char* what;
        std::function<void(TempDatabase&)> change;
        const char* readsName; // nullptr: the open fails
        const char* errorMentions;
    };
    const Case cases[] = {
        {"another connection rewrote the record",
         [](TempDatabase& db) { db.sql(u8("UPDATE \"料金\" SET \"氏名\" = 'other'")); }, "other", nullptr},
        {"the file was replaced by another database",
         [](TempDatabase& db) {
             // Builds a second database with its own record beside the first; rename then puts its
             // file over the closed one in a single step, so the same path names a different file.
             const QString other = db.root() + u8("/other");
             ASSERT_TRUE(tools::createDatabase(other));
             TempDatabase::sqlAt(other, u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('replaced')"));
             ASSERT_EQ(::rename(QFile::encodeName(other + u8("/tables.sqlite3")).constData(),
                                QFile::encodeName(db.file()).constData()),
                       0);
         },
         "replaced", nullptr},
        {"a field the program needs was dropped",
         [](TempDatabase& db) { db.sql(u8("ALTER TABLE \"料金\" DROP COLUMN \"三部位目\"")); }, nullptr, "三部位目"},
        {"a field the program needs changed its type",
         [](TempDatabase& db) {
             db.sql(u8("ALTER TABLE \"料金\" DROP COLUMN \"初検料\"; ALTER TABLE \"料金\" ADD COLUMN \"初検料\" "
                       "VARCHAR(10)"));
         },
         nullptr, "初検料"},
        {"the file was deleted", [](TempDatabase& db) { ASSERT_TRUE(QFile::remove(db.file())); }, nullptr,
         "harunire-initdb"},
        {"the file was overwritten with junk",
         [](TempDatabase& db) {
             QFile junk(db.file());
             ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // 8192 bytes of x, with no SQLite header.
             junk.write(QByteArray(8192, 'x'));
         },
         nullptr, "データベースではない"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDatabase db;
        db.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('before')"));
        Table fee(db.folder(), u8(schema::feeTableName));
        fee.setFieldDefs(schema::feeFields());
        // The first open reads before and is closed again before the change, so each case's change
        // happens while the table is closed.
        fee.open();
        ASSERT_EQ(fee.fieldByName(u8("氏名")).asString(), "before");
        fee.close();
        c.change(db);
        if (c.readsName) {
            // The open must see the changed file, and the table must still post to it.
            fee.open();
            EXPECT_EQ(fee.fieldByName(u8("氏名")).asString(), u8(c.readsName));
            fee.edit();
            fee.fieldByName(u8("初検料")).setAsString(u8("1550"));
            fee.post();
            EXPECT_EQ(db.stored("初検料"), "integer:15500000");
        } else {
            expectOpenFails(fee, u8(c.errorMentions));
            EXPECT_FALSE(fee.isActive());
        }
    }
}

TEST(TableErrors, MissingFolderFileOrTableNameTheTable)
{
    QTemporaryDir dir;
    // The folder doesn't exist; the message must still name the table.
    Table noFolder(dir.filePath(u8("nowhere")), u8(schema::feeTableName));
    expectOpenFails(noFolder, u8("料金"));

    Table noFile(dir.path(), u8(schema::feeTableName));
    expectOpenFails(noFile, u8("harunire-initdb"));
    // An open on a folder without tables.sqlite3 must fail rather than create the file.
    EXPECT_FALSE(QFile::exists(dir.filePath(u8("tables.sqlite3")))) << "a missing database must not be created";

    TempDatabase db;
    // The file and the other tables stay; only 料金2 is gone.
    db.sql(u8("DROP TABLE \"料金2\""));
    Table noTable(db.folder(), u8(schema::extraFeeTableName));
    expectOpenFails(noTable, u8("料金2"));
}

TEST(TableErrors, AFileThatIsNotADatabase)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(u8("tables.sqlite3")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of x: a file of the right name that isn't a database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    Table t(dir.path(), u8(schema::feeTableName));
    expectOpenFails(t, u8("データベースではない"));
}

// A post writes only the log beside the file, and the log's index (-shm) is
// made in the folder by the first connection to open: in a folder or file
// that cannot be written the record is still read and the post says what
// stops it, and what was made read-only under an open table still takes
// its posts.
TEST(TableErrors, AReadOnlyFolderOrFileIsReportedAndNothingIsLost)
{
    // rollbackJournal sets journal_mode DELETE first, so the file starts on the rollback journal
    // rather than the log.
    struct Case {
        const char* what;
        bool folder;
        bool whileOpen;
        bool rollbackJournal; // a file of the older version, not yet switched to the log
        const char* postSays; // null: the post goes through
    };
    const Case cases[] = {
        {"read-only folder at the open", true, false, false, "書き込めない"},
        {"read-only file at the open", false, false, false, "「料金」に書き込めません"},
        {"folder made read-only under an open table", true, true, false, nullptr},
        {"file made read-only under an open table", false, true, false, nullptr},
        {"read-only folder, file on the rollback journal", true, false, true, "書き込めない"},
        {"read-only file on the rollback journal", false, false, true, "「料金」に書き込めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDatabase db;
        db.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('before')"));
        if (c.rollbackJournal)
            db.sql(u8("PRAGMA journal_mode=DELETE"));
        auto fee = std::make_unique<Table>(db.folder(), u8(schema::feeTableName));
        if (c.whileOpen)
            fee->open();
        {
            // ReadOnly takes write permission from the folder or the file for this block; after
            // the block the path is writable again, which the post below depends on.
            ReadOnly ro(c.folder ? db.folder() : db.file());
            ASSERT_TRUE(ro.ok()) << "cannot make files read-only here";
            fee->open();
            EXPECT_EQ(fee->fieldByName(u8("氏名")).asString(), "before");
            fee->edit();
            fee->fieldByName(u8("氏名")).setAsString(u8("x"));
            try {
                fee->post();
                EXPECT_FALSE(c.postSays) << "posted";
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(c.postSays && e.message().contains(u8(c.postSays))) << e.what();
                EXPECT_EQ(fee->state(), Table::State::Edit) << "the edit must be kept";
            }
            if (!c.postSays)
                fee.reset(); // the last close cannot fold the log into the file: it stays beside it
        }
        // Only a table whose post failed remains here; its edit is still pending and goes through
        // now.
        if (fee) {
            fee->post(); // writable again: the kept edit goes through
            fee.reset();
        }
        EXPECT_EQ(db.stored("氏名"), u8("text:x"));
        // Whichever way the record was posted, the file must hold x and pass SQLite's integrity
        // check.
        EXPECT_EQ(db.value(u8("PRAGMA integrity_check")), u8("ok"));
        Table again(db.folder(), u8(schema::feeTableName)); // once writable, the next open switches to the log
        again.open();
        EXPECT_EQ(db.value(u8("PRAGMA journal_mode")), u8("wal"));
    }
}

TEST(TableErrors, ATableOpenedReadOnlyPostsOnceTheFileIsWritableAgain)
{
    TempDatabase db;
    Table fee(db.folder(), u8(schema::feeTableName));
    {
        ReadOnly ro(db.file());
        ASSERT_TRUE(ro.ok()) << "cannot make files read-only here";
        fee.open();
        fee.edit();
        fee.fieldByName(u8("氏名")).setAsString(u8("x"));
        // Opened while the file is read-only, the table still reads and edits; only the post
        // throws.
        EXPECT_THROW(fee.post(), DatabaseError);
    }
    fee.post(); // no restart needed: the edit goes through on a fresh connection
    EXPECT_EQ(db.stored("氏名"), u8("text:x"));
}

// The same as the operator, whom a mode bit stops (root passes it): what a
// read-only open leaves beside the file must not keep the database
// read-only for this account once the file is writable again, neither for
// the table still open nor for the next start.
TEST(TableErrors, AFileReadOnlyAtTheOpenTakesTheOperatorsPostsOnceWritableAgain)
{
    requireTwoAccounts();
    // requireTwoAccounts reports a fatal failure only inside itself, so this check stops the test
    // when it did.
    ASSERT_FALSE(HasFatalFailure());
    // The lambda returns a Step, which says indexes to explain a result other than Done.
    enum Step { Done, ModeNotChanged, NotRead, PostedWhileReadOnly, NotPostedOnceWritable };
    const char* says[] = {"", "cannot change the file's mode", "the record was not read",
                          "posted while the file was read-only", "the post failed once the file was writable again"};
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "the next start" : "the table still open");
        TempDatabase db;
        db.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('before')"));
        // Root, folder and file go to the operator so that only the file's mode bit stands in the
        // way.
        for (const QString& path : {db.root(), db.folder(), db.file()})
            ASSERT_TRUE(giveTo(path, operatorAccount)) << path.toStdString();
        const QByteArray file = QFile::encodeName(db.file());
        const int step = runAs(operatorAccount, [&] {
            const auto edited = [&] {
                auto fee = std::make_unique<Table>(db.folder(), u8(schema::feeTableName));
                fee->open();
                fee->edit();
                fee->fieldByName(u8("氏名")).setAsString(u8("x"));
                return fee;
            };
            // 0400 leaves the owner read permission only.
            if (::chmod(file.constData(), 0400) != 0)
                return ModeNotChanged;
            std::unique_ptr<Table> fee;
            try {
                fee = edited();
            } catch (const Error&) {
                return NotRead;
            }
            try {
                fee->post();
                return PostedWhileReadOnly;
            } catch (const DatabaseError&) {
            }
            // On restart the table is destroyed while the file is still read-only, as a program
            // exiting then would.
            if (restart)
                fee.reset();
            // 0600 gives the owner write permission back.
            if (::chmod(file.constData(), 0600) != 0)
                return ModeNotChanged;
            try {
                // On restart a fresh table is opened and edited as at the next start; otherwise
                // the table opened read-only posts its kept edit.
                if (restart)
                    fee = edited();
                fee->post();
            } catch (const Error& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return NotPostedOnceWritable;
            }
            return Done;
        });
        // A value outside the Step range means runAs returned no Step from the lambda.
        ASSERT_GE(step, 0);
        ASSERT_LE(step, NotPostedOnceWritable) << "cannot run as the operator";
        EXPECT_EQ(step, Done) << says[step];
        EXPECT_EQ(db.stored("氏名"), u8("text:x"));
    }
}

TEST(TableErrors, ADatabaseHeldByAnotherWriterIsWaitedForThenReported)
{
    TempDatabase db;
    Table fee(db.folder(), u8(schema::feeTableName));
    fee.open();
    fee.edit();
    fee.fieldByName(u8("氏名")).setAsString(u8("x"));

    // A raw second connection whose exclusive transaction keeps every other writer out until its
    // rollback.
    sqlite3* other = nullptr;
    sqlite3_open(db.file().toUtf8().constData(), &other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        // post waits for the lock, then gives up with a message naming 料金 and containing 使用中.
        fee.post();
        ADD_FAILURE() << "posted while another writer held the database";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(u8("料金"))) << e.what();
        EXPECT_TRUE(e.message().contains(u8("使用中"))) << e.what();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The rollback and close released the lock, so the kept edit now posts.
    fee.post(); // the edit survived the failure and now goes through
    EXPECT_EQ(db.stored("氏名"), u8("text:x"));
}

TEST(TableErrors, AStoredValueOfTheWrongKindIsReportedNotMisread)
{
    TempDatabase db;
    // Text in 初検料, a column the table reads as currency; the open, here without a field list,
    // fails naming the field.
    db.sql(u8("INSERT INTO \"料金\" (\"初検料\") VALUES ('abc')"));
    Table fee(db.folder(), u8(schema::feeTableName));
    expectOpenFails(fee, u8("初検料"));
}
} // namespace
