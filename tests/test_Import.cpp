// harunire-initdb --import, run as the real command on Paradox tables the
// tests write themselves and a real database in a temporary folder.
#include "ParadoxFixture.h"
#include "TempDatabase.h"
#include "TestHelpers.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace {
namespace s = tables::schema;
using paradox::Installation;

// Each test writes a Paradox installation into the temporary folder `old` and runs the real tool
// against the temporary database `db`. It then compares what the tool printed and stored with what
// the source held. `in` starts as the default installation; a test edits it and then writes it
// with writeTo.
class Import : public testing::Test {
protected:
    // The tool's exit code and both of its output streams, decoded as UTF-8.
    struct Run {
        int code;
        QString out, err;
    };

    // The source folder sits one level inside the temporary folder. Tests that write single tables
    // rather than a whole installation make it themselves with mkpath first.
    QString source() const { return old.filePath(QStringLiteral("sa")); }

    // Runs `harunire-initdb --import <source>` followed by the extra arguments. The environment is
    // copied from the test's own, and HARUNIRE_ROOT points the tool at the temporary database
    // instead of any real one.
    Run run(QStringList extra = {})
    {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HARUNIRE_ROOT"), db.root());
        p.setProcessEnvironment(env);
        p.start(inBuild("/tools/harunire-initdb"), QStringList{QStringLiteral("--import"), source()} + extra);
        // A tool that hangs, for example on a FIFO it opened blocking, fails here after 30 seconds
        // instead of stalling the suite. Whatever output was produced is still returned.
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Every stored field of the three working records and the row counts.
    QString snapshot() const
    {
        // Each of the three tables contributes its row count followed by every contract field's
        // stored form, one per line. Two equal snapshots therefore rule out both a changed value
        // and an added or dropped row.
        QString all;
        for (const auto& [table, fields] :
             {std::pair{s::feeTableName, s::feeFields()}, std::pair{s::extraFeeTableName, s::extraFeeFields()},
              std::pair{s::priceListTableName, s::priceListFields()}}) {
            // The count comes first, so an extra row shows even when the first record's fields are
            // unchanged.
            all += db.value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(u8(table))) + u'\n';
            for (const auto& f : fields)
                all += db.stored(f.name, table) + u'\n';
        }
        return all;
    }

    // The earlier installation's files, byte for byte, with their times.
    QString sourceState() const
    {
        // One line per regular file, sorted by name: the name, the modification time in
        // milliseconds and the SHA-256 of the bytes. Equal states show the import neither wrote to
        // nor touched the source. Subfolders are not listed.
        QString state;
        for (const auto& info : QDir(source()).entryInfoList(QDir::Files, QDir::Name)) {
            QFile f(info.filePath());
            // An unreadable file fails the test, and its line then carries the hash of an empty
            // read.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            state += info.fileName() + u' ' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u' '
                     + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex())
                     + u'\n';
        }
        return state;
    }

    TempDatabase db;
    QTemporaryDir old;
    Installation in;
};

// A field's bytes as they lie in the file, from hex pairs.
QByteArray bytes(const char* hex)
{
    // Spaces are dropped before decoding, so "80 00" and "8000" give the same two bytes.
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// Every source type each contract type takes, and the edge values that
// matter, stored exactly as the storage contract says.
TEST_F(Import, StoresEveryFieldTypeInItsContractForm)
{
    // `table` picks which of the installation's three tables gets the field, and `tableName` is
    // the database table it lands in. `value` is either a typed value for the writer to encode or
    // raw field bytes. `stored` is the storage class and value that `db.stored` reports.
    struct Case {
        paradox::Table Installation::*table;
        const char* tableName;
        const char* field;
        int type;
        int size;
        paradox::Value value;
        const char* stored;
    };
    // Amounts are stored in ten-thousandths. A currency 1550.0 becomes 1550 × 10000 = 15500000,
    // 0.75 becomes 7500, 0.0001 becomes 1 and -3.25 becomes -32500. Long and short sources feeding
    // amount fields are scaled too: 760 becomes 7600000. A number bound for a small-integer field,
    // such as 12.0 for 月, is stored as the integer 12, while 個人id stays real.
    const Case cases[] = {
        {&Installation::priceList, s::priceListTableName, "初検料", pxfCurrency, 8, 1550.0, "integer:15500000"},
        {&Installation::priceList, s::priceListTableName, "長期逓減率", pxfCurrency, 8, 0.75, "integer:7500"},
        {&Installation::priceList, s::priceListTableName, "再検料", pxfCurrency, 8, std::monostate{}, "null:"},
        {&Installation::priceList, s::priceListTableName, "往療料上限", pxfNumber, 8, 2300.0, "integer:23000000"},
        {&Installation::priceList, s::priceListTableName, "施療料1", pxfLong, 4, 760L, "integer:7600000"},
        {&Installation::priceList, s::priceListTableName, "施療料2", pxfShort, 2, 505L, "integer:5050000"},
        // pxlib reads an empty long as -2^31; it stays empty.
        {&Installation::priceList, s::priceListTableName, "施療料3", pxfLong, 4, std::monostate{}, "null:"},
        {&Installation::extraFee, s::extraFeeTableName, "金属副子", pxfCurrency, 8, 0.0001, "integer:1"},
        {&Installation::extraFee, s::extraFeeTableName, "夜間暴風難路", pxfCurrency, 8, -3.25, "integer:-32500"},
        {&Installation::fee, s::feeTableName, "窓口料金", pxfCurrency, 8, 0.0, "integer:0"},
        {&Installation::fee, s::feeTableName, "年月日", pxfDate, 4, QDate(2024, 2, 29), "text:2024-02-29"},
        {&Installation::fee, s::feeTableName, "年月日", pxfDate, 4, QDate(1, 1, 1), "text:0001-01-01"},
        {&Installation::fee, s::feeTableName, "年月日", pxfDate, 4, std::monostate{}, "null:"},
        {&Installation::fee, s::feeTableName, "氏名", pxfAlpha, 30, paradox::sjis(u8("山田 太郎")), "text:山田 太郎"},
        {&Installation::fee, s::feeTableName, "カナ氏名", pxfAlpha, 30, paradox::sjis(u8("ﾔﾏﾀﾞ ﾀﾛｳ")), "text:ﾔﾏﾀﾞ ﾀﾛｳ"},
        // A wider source field is fine while the text fits the contract's bytes.
        {&Installation::fee, s::feeTableName, "氏名", pxfAlpha, 40, paradox::sjis(u8("髙橋～花子ⅱ①")),
         "text:髙橋～花子ⅱ①"},
        {&Installation::fee, s::feeTableName, "氏名", pxfAlpha, 30, std::monostate{}, "null:"},
        {&Installation::fee, s::feeTableName, "負担率", pxfAlpha, 4, paradox::sjis(u8("100%")), "text:100%"},
        {&Installation::fee, s::feeTableName, "負担率", pxfAlpha, 4, paradox::sjis(u8("３割")), "text:３割"},
        {&Installation::fee, s::feeTableName, "個人id", pxfNumber, 8, 12345.0, "real:12345.0"},
        {&Installation::fee, s::feeTableName, "個人id", pxfNumber, 8, std::monostate{}, "null:"},
        {&Installation::fee, s::feeTableName, "負傷部位数", pxfShort, 2, -32767L, "integer:-32767"},
        {&Installation::fee, s::feeTableName, "年", pxfLong, 4, 32767L, "integer:32767"},
        {&Installation::fee, s::feeTableName, "月", pxfNumber, 8, 12.0, "integer:12"},
        {&Installation::fee, s::feeTableName, "一部位目", pxfShort, 2, std::monostate{}, "null:"},
        // The same kinds of value as bytes worked out by hand, so the reading is
        // held to the file format and not to the library that wrote the cases
        // above: big-endian; a number or currency is an IEEE double with a
        // positive's sign bit set and a negative's every bit inverted; a short
        // or long has its sign bit flipped; a date is a long counting
        // 1 January of year 1 as day 1.
        {&Installation::priceList, s::priceListTableName, "初検料", pxfCurrency, 8, bytes("c0 98 38 00 00 00 00 00"),
         "integer:15500000"},
        {&Installation::priceList, s::priceListTableName, "長期逓減率", pxfCurrency, 8,
         bytes("bf e8 00 00 00 00 00 00"), "integer:7500"},
        {&Installation::extraFee, s::extraFeeTableName, "金属副子", pxfCurrency, 8, bytes("bf 1a 36 e2 eb 1c 43 2d"),
         "integer:1"},
        {&Installation::extraFee, s::extraFeeTableName, "夜間暴風難路", pxfCurrency, 8,
         bytes("3f f5 ff ff ff ff ff ff"), "integer:-32500"},
        {&Installation::fee, s::feeTableName, "窓口料金", pxfCurrency, 8, bytes("80 00 00 00 00 00 00 00"),
         "integer:0"},
        {&Installation::priceList, s::priceListTableName, "往療料上限", pxfNumber, 8, bytes("c0 a1 f8 00 00 00 00 00"),
         "integer:23000000"},
        {&Installation::fee, s::feeTableName, "個人id", pxfNumber, 8, bytes("c0 c8 1c 80 00 00 00 00"), "real:12345.0"},
        {&Installation::priceList, s::priceListTableName, "施療料1", pxfLong, 4, bytes("80 00 02 f8"),
         "integer:7600000"},
        {&Installation::fee, s::feeTableName, "年", pxfLong, 4, bytes("80 00 7f ff"), "integer:32767"},
        {&Installation::priceList, s::priceListTableName, "施療料2", pxfShort, 2, bytes("81 f9"), "integer:5050000"},
        {&Installation::fee, s::feeTableName, "負傷部位数", pxfShort, 2, bytes("00 01"), "integer:-32767"},
        {&Installation::fee, s::feeTableName, "年月日", pxfDate, 4, bytes("80 0b 46 81"), "text:2024-02-29"},
        {&Installation::fee, s::feeTableName, "年月日", pxfDate, 4, bytes("80 00 00 01"), "text:0001-01-01"},
    };
    // Each case builds a one-field variation of the default installation and imports it alone.
    // Earlier cases must leave nothing behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored);
        // Removes the whole source folder, so no table of the previous case is read again.
        old.remove();
        Installation inst;
        // Replaces the column's name, type, size and value together. Every other column keeps the
        // installation's default.
        paradox::column(inst.*c.table, c.field) = {u8(c.field), c.type, c.size, c.value};
        ASSERT_TRUE(inst.writeTo(source()));
        // `--replace` is needed because the database already holds the record the previous case
        // imported.
        const Run r = run({QStringLiteral("--replace")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(db.stored(c.field, c.tableName), u8(c.stored));
        // Replacing leaves exactly one working record. It never appends the source record beside
        // the old one.
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(u8(c.tableName))), u"1");
    }
}

// Into a fresh database the import needs no --replace; the stored record is
// the source's first record, every other field as written.
TEST_F(Import, FillsAFreshDatabaseFromTheFirstRecords)
{
    // Only the price list's first-visit fee is set. The other fields show the defaults, for
    // example 電療料3 stored as 1000000, which is 100 in ten-thousandths.
    paradox::column(in.priceList, "初検料").value = 1550.0;
    ASSERT_TRUE(in.writeTo(source()));
    const Run r = run();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(db.stored("初検料", s::priceListTableName), u8("integer:15500000"));
    EXPECT_EQ(db.stored("電療料3", s::priceListTableName), u8("integer:1000000"));
    EXPECT_EQ(db.stored("氏名"), u8("text:ab"));
    EXPECT_EQ(db.stored("金属副子", s::extraFeeTableName), u8("integer:1000000"));
    // The success message goes to standard output.
    EXPECT_TRUE(r.out.contains(u8("取り込みました"))) << r.out.toStdString();

    // With no database at all, it is created with the imported records.
    QDir(db.folder()).removeRecursively();
    // The database folder is gone, so this run must create the database as well as fill it.
    ASSERT_EQ(run().code, 0);
    EXPECT_EQ(db.stored("初検料", s::priceListTableName), u8("integer:15500000"));
    EXPECT_EQ(db.stored("年月日"), u8("text:2024-03-01"));
}

TEST_F(Import, FindsTheTablesWhateverTheCaseOrEncodingOfTheirNames)
{
    // Tables are written one by one below, so the folder is not made by writeTo.
    QDir().mkpath(source());
    ASSERT_TRUE(paradox::write(source() + u8("/料金.db"), in.fee));
    // An empty table gives an empty working record.
    ASSERT_TRUE(paradox::write(source() + u8("/料金2.DB"), in.extraFee, 0));
    // Unpacked from an old archive: the name in its Shift_JIS bytes.
    ASSERT_TRUE(paradox::write(source() + u8("/base"), in.priceList, 3));
    // The name is set with std::rename on raw bytes because QFile names pass through the locale's
    // encoding. That route could not give a name made of Shift_JIS bytes.
    ASSERT_EQ(std::rename(QFile::encodeName(source() + u8("/base")).constData(),
                          (QFile::encodeName(source()) + '/' + paradox::sjis(u8("捻挫打撲基料金.Db"))).constData()),
              0);
    // The held extra-fee table now has two rows, the second with 5. After the import from an empty
    // source table, 金属副子 must read empty.
    db.sql(u8("UPDATE \"料金2\" SET \"金属副子\" = NULL"));
    db.sql(u8("INSERT INTO \"料金2\" (\"金属副子\") VALUES (5)"));
    const Run r = run({QStringLiteral("--replace")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(db.stored("氏名"), u8("text:ab"));
    EXPECT_EQ(db.stored("金属副子", s::extraFeeTableName), u8("null:"));
    // 1000000 is 100 in ten-thousandths, taken from the renamed price-list file. This shows that
    // the Shift_JIS name was matched.
    EXPECT_EQ(db.stored("初検料", s::priceListTableName), u8("integer:1000000"));
    std::remove((QFile::encodeName(source()) + '/' + paradox::sjis(u8("捻挫打撲基料金.Db"))).constData());
}

TEST_F(Import, ListsAndSkipsFieldsOfALaterVersion)
{
    // Fields the contract does not know: a currency and a memo BLOb. The import still succeeds.
    in.priceList.push_back({u8("新しい料金"), pxfCurrency, 8, 9.0});
    in.fee.push_back({u8("備考"), pxfMemoBLOb, 20, std::monostate{}});
    ASSERT_TRUE(in.writeTo(source()));
    const Run r = run();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Each skipped field is named with its Paradox type's word and letter.
    EXPECT_TRUE(r.out.contains(u8("取り込まない項目: 新しい料金（通貨 $）"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u8("取り込まない項目: 備考（メモ M）"))) << r.out.toStdString();
}

// --dry-run lists field by field what would be stored, marks what differs
// from the current record, and changes neither side.
TEST_F(Import, DryRunListsTheDifferencesAndChangesNothing)
{
    // A held 初検料 of 10000 is 1 in ten-thousandths, which the listing shows as "現在: 1".
    db.sql(u8("INSERT INTO \"料金\" (\"氏名\", \"初検料\") VALUES ('佐藤', 10000)"));
    paradox::column(in.priceList, "初検料").value = 1550.0;
    ASSERT_TRUE(in.writeTo(source()));
    // Both sides are captured before the dry run so that any change to either is caught.
    const QString before = snapshot(), files = sourceState();

    const Run r = run({QStringLiteral("--dry-run")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // "  * " marks a field whose value differs from the current record. Four spaces mark a field
    // that would stay the same, like the price list's 初検料 here.
    for (const char* line :
         {"料金 ← 料金.DB\n", "  * 氏名 = 「ab」（現在: 「佐藤」）\n", "  * 初検料 = 100（現在: 1）\n",
          "  * 一部位目 = 1（現在: 空）\n", "捻挫打撲基料金 ← 捻挫打撲基料金.DB\n", "    初検料 = 1550\n",
          "--dry-run: 何も変更していません。\n"})
        EXPECT_TRUE(r.out.contains(u8(line))) << line << "\n" << r.out.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(sourceState(), files);

    // Nor does it create a database where there is none.
    QDir(db.folder()).removeRecursively();
    // With no database every field is new, so even 初検料 = 1550 carries the mark.
    const Run fresh = run({QStringLiteral("--dry-run")});
    EXPECT_EQ(fresh.code, 0) << fresh.err.toStdString();
    EXPECT_TRUE(fresh.out.contains(u8("  * 初検料 = 1550\n"))) << fresh.out.toStdString();
    // A dry run must not leave an empty database folder behind.
    EXPECT_FALSE(QFileInfo::exists(db.folder()));
}

TEST_F(Import, ReplacesHeldRecordsOnlyWhenAskedTo)
{
    // A held record exists, so a plain import must be refused.
    db.sql(u8("INSERT INTO \"料金\" (\"氏名\") VALUES ('佐藤')"));
    ASSERT_TRUE(in.writeTo(source()));
    const QString before = snapshot(), files = sourceState();

    const Run refused = run();
    // A refusal exits with 1 and tells the operator which option would allow the replacement.
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(u8("--replace"))) << refused.err.toStdString();
    EXPECT_EQ(snapshot(), before);

    const Run replaced = run({QStringLiteral("--replace")});
    ASSERT_EQ(replaced.code, 0) << replaced.err.toStdString();
    EXPECT_EQ(db.stored("氏名"), u8("text:ab"));
    // Replacing reads the source without changing its files or their times.
    EXPECT_EQ(sourceState(), files);

    // All three records are one transaction: a table that cannot take its
    // record leaves the others as they were.
    db.sql(u8("UPDATE \"料金\" SET \"氏名\" = '佐藤'"));
    // With a column gone, the extra-fee table cannot take its record. The fee table could take its
    // own, but must stay at '佐藤'.
    db.sql(u8("ALTER TABLE \"料金2\" DROP COLUMN \"夜間暴風難路\""));
    const QString held = snapshot();
    const Run failed = run({QStringLiteral("--replace")});
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.contains(u8("何も変更していません"))) << failed.err.toStdString();
    // Neither table nor any count moved, so the failed run rolled back the whole import.
    EXPECT_EQ(snapshot(), held);
}

// Importing the same source twice succeeds without `--replace`. A held record equal to the source
// is not a conflict.
TEST_F(Import, SaysSoWhenTheDatabaseAlreadyHoldsTheImport)
{
    ASSERT_TRUE(in.writeTo(source()));
    ASSERT_EQ(run().code, 0);
    const Run again = run();
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(u8("既にこの内容です"))) << again.out.toStdString();
}

// Each bad input is refused with a message naming the file (and the field
// and record where there is one), and nothing is stored.
TEST_F(Import, RefusesBadInputNamingTheFileAndFieldAndStoresNothing)
{
    // Builds a damage step that overwrites bytes in place at the given offset of a table file. The
    // file is opened without truncation, so its length stays the same unless the write runs past
    // the end.
    const auto at = [](const char* file, long offset, QByteArray bytes) {
        return [=](const QString& dir) {
            QFile f(dir + u'/' + u8(file));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(offset);
            f.write(bytes);
        };
    };
    // Builds an edit step that replaces one column wholesale before the installation is written.
    const auto setField = [](paradox::Table Installation::*table, const char* field, int type, int size,
                             paradox::Value value) {
        return [=](Installation& i) { paradox::column(i.*table, field) = {u8(field), type, size, value}; };
    };
    using Edit = std::function<void(Installation&)>;
    using Damage = std::function<void(const QString&)>;
    // `edit` changes the installation before it is written and `damage` changes the files
    // afterwards; either may be empty. `message` lists pieces that must all appear in standard
    // error.
    struct Case {
        const char* what;
        Edit edit;
        Damage damage;
        std::vector<const char*> message;
    };
    const Case cases[] = {
        {"missing table", {}, [](const QString& d) { QFile::remove(d + u8("/料金2.db")); }, {"料金2.DB がありません"}},
        // Opened without blocking: a FIFO would otherwise hang the import at its open.
        {"a FIFO under a table's name",
         {},
         [](const QString& d) {
             QFile::remove(d + u8("/料金.DB"));
             // After the regular file is removed, the FIFO takes its exact name, so the table is
             // found and then found not to be a regular file.
             ASSERT_EQ(::mkfifo(QFile::encodeName(d + u8("/料金.DB")).constData(), 0600), 0);
         },
         {"料金.DB は普通のファイルではありません"}},
        {"a folder under a table's name",
         {},
         [](const QString& d) {
             QFile::remove(d + u8("/料金2.db"));
             // A folder under the table's name is matched like a file and must be refused in the
             // same way.
             ASSERT_TRUE(QDir(d).mkdir(u8("料金2.db")));
         },
         {"料金2.db は普通のファイルではありません"}},
        {"table found twice",
         {},
         [](const QString& d) { QFile::copy(d + u8("/料金.DB"), d + u8("/料金.db")); },
         {"料金.DB", "2 個"}},
        {"not a Paradox table",
         {},
         [](const QString& d) {
             QFile f(d + u8("/料金.DB"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // 4096 bytes is far longer than the 40-byte cut below. The content check therefore
             // refuses this file, not the length check.
             f.write(QByteArray(4096, 'x'));
         },
         {"料金.DB は Paradox の表として読めません"}},
        {"an index, not a data table", {}, at("料金.DB", 4, QByteArray(1, '\1')), {"料金.DB", "索引"}},
        {"truncated",
         {},
         [](const QString& d) { QFile::resize(d + u8("/捻挫打撲基料金.DB"), 3000); },
         {"捻挫打撲基料金.DB", "途中で切れています"}},
        {"too short for a header",
         {},
         [](const QString& d) { QFile::resize(d + u8("/料金.DB"), 40); },
         {"料金.DB", "ヘッダーがありません"}},
        {"cut inside the extended header",
         {},
         [](const QString& d) { QFile::resize(d + u8("/料金.DB"), 0x58); },
         {"料金.DB", "ヘッダーの大きさ"}},
        {"block chain loops", {}, at("料金2.db", 0x800, QByteArray("\1\0", 2)), {"料金2.db", "ブロックのつながり"}},
        {"record count beyond the blocks", {}, at("料金.DB", 6, QByteArray("\5\0", 2)), {"料金.DB", "件数"}},
        {"field sizes disagree with the record", {}, at("料金2.db", 0x79, QByteArray(1, '\4')), {"料金2.db", "項目"}},
        {"encrypted", {}, at("料金.DB", 0x5C, QByteArray("\1\2\3\4", 4)), {"料金.DB", "暗号化"}},
        {"missing field",
         [](Installation& i) { std::erase_if(i.fee, [](const auto& c) { return c.name == u8("ニ部位目"); }); },
         {},
         {"料金.DB の 1 件目、項目「ニ部位目」", "ありません"}},
        {"field of an unexpected type",
         setField(&Installation::priceList, "初検料", pxfAlpha, 8, paradox::sjis(u8("1550"))),
         {},
         {"捻挫打撲基料金.DB の 1 件目、項目「初検料」", "文字 A", "CURRENCY"}},
        {"date field as text",
         setField(&Installation::fee, "年月日", pxfAlpha, 10, paradox::sjis(u8("2024/03/01"))),
         {},
         {"項目「年月日」", "DATE"}},
        {"undecodable text",
         setField(&Installation::fee, "氏名", pxfAlpha, 30, QByteArray("\x81\x20\x41", 3)),
         {},
         {"料金.DB の 1 件目、項目「氏名」", "Shift_JIS"}},
        {"text too long for the field",
         setField(&Installation::fee, "負担率", pxfAlpha, 8, paradox::sjis(u8("３割負担"))),
         {},
         {"項目「負担率」", "4 バイト"}},
        {"amount not a number",
         setField(&Installation::priceList, "初検料", pxfCurrency, 8, std::numeric_limits<double>::infinity()),
         {},
         {"項目「初検料」", "金額"}},
        {"amount too large for ten-thousandths",
         setField(&Installation::extraFee, "金属副子", pxfNumber, 8, 1e15),
         {},
         {"料金2.db の 1 件目、項目「金属副子」", "金額"}},
        {"amount beyond the double's precision",
         setField(&Installation::priceList, "往療料上限", pxfCurrency, 8, std::ldexp(1.0, 40)),
         {},
         {"項目「往療料上限」", "金額"}},
        {"small integer out of range",
         setField(&Installation::fee, "年", pxfLong, 4, 40000L),
         {},
         {"項目「年」", "40000"}},
        {"small integer with a fraction",
         setField(&Installation::fee, "日", pxfNumber, 8, 1.5),
         {},
         {"項目「日」", "1.5"}},
        {"date beyond year 9999",
         [](Installation& i) { paradox::column(i.fee, "年月日").value = QDate(10000, 1, 1); },
         {},
         {"項目「年月日」", "9999"}},
    };
    // Every case starts from a fresh default installation. Only its edit and damage differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        old.remove();
        Installation inst;
        if (c.edit)
            c.edit(inst);
        ASSERT_TRUE(inst.writeTo(source()));
        if (c.damage)
            c.damage(source());
        // Ensures a held record at rowid 1, so the `--replace` path runs and a partial import
        // would show in the snapshot. INSERT OR REPLACE keeps this the same single row across
        // cases.
        db.sql(u8("INSERT OR REPLACE INTO \"料金\" (rowid, \"氏名\") VALUES (1, '佐藤')"));
        const QString before = snapshot();
        const Run r = run({QStringLiteral("--replace")});
        // A refusal exits with 1. Standard output is printed to help diagnose a run that succeeded
        // instead.
        EXPECT_EQ(r.code, 1) << r.out.toStdString();
        for (const char* part : c.message)
            EXPECT_TRUE(r.err.contains(u8(part))) << part << " in: " << r.err.toStdString();
        // Every refusal, whatever its cause, ends by saying nothing was imported.
        EXPECT_TRUE(r.err.contains(u8("何も取り込んでいません"))) << r.err.toStdString();
        // The database is exactly as it was before the refused run.
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
