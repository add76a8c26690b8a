/*
 * Tests the database set-up tool, both through its library functions and as the built
 * harunire-initdb command run in a child process. The library tests build a database in a
 * TempDatabase and check four things: the declared column types against the storage contract, the
 * stored price-list amounts, the parsing and loading of a price-list text, and the file modes of
 * the data folder and its files. The command tests run the binary with HARUNIRE_ROOT pointed at
 * one temporary folder per test, so later runs in a test see what earlier runs made. Exit code 0
 * means success, 1 an unreadable or unwritable file or a bad list, and 2 a bad command line.
 */
#include "TempDatabase.h"
#include "TestHelpers.h"
#include "tables/Error.h"
#include "tables/Table.h"
#include "tools/InitDb.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tables;

namespace {
// Reads the sample price list from the source tree. A failed open is only recorded as a test
// failure, so the function still returns whatever readAll gives, and callers then fail on their
// own expectations.
QString samplePriceText()
{
    QFile f(QStringLiteral(HARUNIRE_SOURCE_DIR "/data/prices.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// The declared column types as the storage contract writes them.
QString contractType(const tables::FieldDef& f)
{
    // Maps each field type to the declared type the contract expects. Only text fields carry a
    // size; for example, a text field of size 30 gives VARCHAR(30).
    switch (f.type) {
    case tables::FieldType::Currency: return u8("CURRENCY");
    case tables::FieldType::Float: return u8("FLOAT");
    case tables::FieldType::SmallInt: return u8("SMALLINT");
    case tables::FieldType::Text: return u8("VARCHAR(%1)").arg(f.size);
    case tables::FieldType::Date: return u8("DATE");
    }
    return {};
}

TEST(InitDb, CreatesTheContractsTablesColumnsAndTypes)
{
    TempDatabase db;
    for (const auto& [table, fields] : {std::pair{schema::feeTableName, schema::feeFields()},
                                        std::pair{schema::extraFeeTableName, schema::extraFeeFields()},
                                        std::pair{schema::priceListTableName, schema::priceListFields()}}) {
        const QString t = u8(table);
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1')").arg(t)),
                  QString::number(fields.size()))
            << table;
        for (const auto& f : fields)
            EXPECT_EQ(
                db.value(
                    QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE name = '%2'").arg(t, f.qname())),
                contractType(f))
                << table << "." << f.name;
    }
    // These spot checks use literal names, so a wrong name or type in the schema definitions is
    // still caught; the loop above only compares the schema with itself.
    const auto declared = [&db](const char* table, const char* field) {
        return db.value(u8("SELECT type FROM pragma_table_info('%1') WHERE name = '%2'").arg(u8(table), u8(field)));
    };
    EXPECT_EQ(declared("料金", "氏名"), u8("VARCHAR(30)"));
    EXPECT_EQ(declared("料金", "年月日"), u8("DATE"));
    EXPECT_EQ(declared("料金", "個人id"), u8("FLOAT"));
    EXPECT_EQ(declared("料金", "負傷部位数"), u8("SMALLINT"));
    EXPECT_EQ(declared("捻挫打撲基料金", "初検料"), u8("CURRENCY"));
    // A fresh database has empty fee tables and exactly one price-list row, filled from the sample
    // list.
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), "0");
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金2\"")), "0");
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"捻挫打撲基料金\"")), "1");
    // Amounts are stored as integers scaled by 10000: the sample's 初検料 of 1550 becomes 15500000.
    EXPECT_EQ(db.stored("初検料", schema::priceListTableName), u8("integer:15500000"));
    EXPECT_EQ(db.stored("長期逓減率", schema::priceListTableName), u8("integer:7500"));
    EXPECT_EQ(db.stored("電療料3", schema::priceListTableName), u8("integer:200000"));
}

TEST(InitDb, LeavesAnExistingDatabaseAlone)
{
    TempDatabase db;
    db.sql(u8("UPDATE \"捻挫打撲基料金\" SET \"初検料\" = 1"));
    // createDatabase returns false when the database already exists, and the altered amount still
    // being 1 shows that nothing was rewritten.
    EXPECT_FALSE(tools::createDatabase(db.folder()));
    EXPECT_EQ(db.stored("初検料", schema::priceListTableName), u8("integer:1"));
}

TEST(InitDb, LoadsAClinicsOwnPriceList)
{
    TempDatabase db;
    QString text = samplePriceText();
    // A fractional amount checks that the parse keeps decimals: 1600.5 scaled by 10000 must be
    // stored as 16005000.
    text.replace(u8("初検料 = 1550"), u8("初検料 = 1600.5"));
    tools::loadPrices(db.folder(), tools::parsePrices(text, u8("own.txt")));
    EXPECT_EQ(db.stored("初検料", schema::priceListTableName), u8("integer:16005000"));
    // Loading replaces the single price-list row rather than adding a second one.
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"捻挫打撲基料金\"")), "1");

    QTemporaryDir fresh; // and creates the database where there is none
    tools::loadPrices(fresh.filePath(u8("sa")), tools::parsePrices(text, u8("own.txt")));
    Table base(fresh.filePath(u8("sa")), u8(schema::priceListTableName));
    base.open();
    // Read back through Table, the scaled integer comes out as decimal text again.
    EXPECT_EQ(base.fieldByName(u8("初検料")).asString(), "1600.5");
}

TEST(InitDb, RefusesABadPriceListNamingTheLine)
{
    struct Case {
        const char* from;
        const char* to;
        const char* says;
    };
    // Each case rewrites the 再検料 line of the sample in one way: a letter among the digits, a
    // missing equals sign, an unknown field name, a repeated field, a removed field, an empty
    // amount, and full-width digits. The says text must appear in the error message.
    const Case cases[] = {
        {"再検料 = 410", "再検料 = 4l0", "行目"},
        {"再検料 = 410", "再検料 410", "行目"},
        {"再検料 = 410", "再検量 = 410", "再検量"},
        {"再検料 = 410", "再検料 = 410\n再検料 = 420", "二度"},
        {"再検料 = 410", "", "再検料"},
        {"再検料 = 410", "再検料 =", "行目"},
        // Full-width digits read as the same amount to the eye: say which digits.
        {"再検料 = 410", "再検料 = ４１０", "半角数字"},
    };
    const QString sample = samplePriceText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        QString text = sample;
        text.replace(u8(c.from), u8(c.to));
        try {
            tools::parsePrices(text, u8("own.txt"));
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.message().contains(u8(c.says))) << e.what();
            // Every message must also name the file as it was given to parsePrices, so the reader
            // knows which file to edit.
            EXPECT_TRUE(e.message().contains(u8("own.txt"))) << e.what();
        }
    }
}

// Editors on other systems start a UTF-8 file with a byte-order mark; the
// clinic file accepts one, so the price list does too, whatever its first line.
TEST(InitDb, APriceListMayStartWithAByteOrderMark)
{
    const QString sample = samplePriceText();
    QString fieldFirst = sample;
    // Moves the 再検料 line to the very top, so that the mark precedes a field line and not whatever
    // the sample begins with.
    fieldFirst.remove(QRegularExpression(u8("^再検料 = 410.*\n"), QRegularExpression::MultilineOption))
        .prepend(u8("再検料 = 410\n"));
    for (const QString& text : {sample, fieldFirst}) {
        SCOPED_TRACE(text.left(20).toStdString());
        // U+FEFF is the byte-order mark as decoded text; parsing with it must give the same price
        // list as parsing without it.
        const tools::PriceList prices = tools::parsePrices(QChar(0xFEFF) + text, u8("own.txt"));
        EXPECT_EQ(prices, tools::parsePrices(text, u8("own.txt")));
    }
}

// Posts a record so the log and its index exist beside the database, and
// keeps them open for as long as it lives.
struct OpenDatabase {
    explicit OpenDatabase(const QString& folder) : fee(folder, u8(schema::feeTableName))
    {
        fee.open();
        fee.edit();
        fee.fieldByName(u8("氏名")).setAsString(u8("山田"));
        fee.post();
    }
    Table fee;
};

TEST(InitDb, MakesTheRootTheFolderAndEveryFileOfTheDatabasePrivateWhateverTheUmask)
{
    // The masks range from no bits to all bits. Under 0777 even the owner would get no access if
    // the tool relied on the umask, so the expected 0700 and 0600 show that the modes are set
    // explicitly.
    for (const mode_t mask : {0000, 0022, 0027, 0077, 0777}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        QTemporaryDir dir;
        const QString root = dir.filePath(u8("harunire")), folder = root + u8("/sa"),
                      file = folder + u8("/tables.sqlite3");
        // The umask is restored only after OpenDatabase has posted, because the log files are
        // created under the same mask.
        const mode_t was = ::umask(mask);
        tools::createDatabase(folder);
        OpenDatabase open(folder);
        ::umask(was);
        EXPECT_EQ(modeOf(root), 0700);
        EXPECT_EQ(modeOf(folder), 0700);
        for (const QString& f : {file, file + u8("-wal"), file + u8("-shm")})
            EXPECT_EQ(modeOf(f), 0600) << f.toStdString();
        // With every mode private, exposureWarnings has nothing to report.
        EXPECT_TRUE(tools::exposureWarnings(root, folder).isEmpty());
    }
}

TEST(InitDb, LeavesTheModesItFindsAndNamesEachExposedOneWithItsFix)
{
    struct Case {
        const char* path; // under the temporary folder
        int mode;
        const char* fix;
    };
    // Each case loosens one path to a mode that the group, or the group and others, can read.
    const Case cases[] = {
        {"harunire", 0755, "chmod 700"},
        {"harunire/sa", 0750, "chmod 700"},
        {"harunire/sa/tables.sqlite3", 0644, "chmod 600"},
        {"harunire/sa/tables.sqlite3", 0640, "chmod 600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << std::oct << c.mode);
        QTemporaryDir dir;
        const QString root = dir.filePath(u8("harunire")), folder = root + u8("/sa");
        tools::createDatabase(folder);
        const QString path = dir.filePath(u8(c.path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.mode)), 0);
        // The second createDatabase call, the price load and the open all run over the loosened
        // path, and none of them may tighten it back.
        EXPECT_FALSE(tools::createDatabase(folder));
        tools::loadPrices(folder, tools::samplePrices());
        OpenDatabase open(folder);
        EXPECT_EQ(modeOf(path), c.mode) << "a mode we did not create was changed";
        const QStringList warnings = tools::exposureWarnings(root, folder);
        const QString joined = warnings.join(u'\n');
        // The warning must carry the exact chmod command with the path in single quotes, ready to
        // paste into a shell.
        EXPECT_TRUE(joined.contains(u8(c.fix) + u8(" '") + path + u8("'"))) << joined.toStdString();
        EXPECT_TRUE(joined.contains(u8("他のアカウント"))) << joined.toStdString();
    }
}

TEST(InitDb, ExportedPricesLoadBackToTheIdenticalRecord)
{
    TempDatabase db;
    // Decimals down to the ten-thousandth, a zero, a large amount and the rate.
    db.sql(u8("UPDATE \"捻挫打撲基料金\" SET \"初検料\" = 16005000, \"再検料\" = 1, \"往療料上限\" = 0,"
              " \"大腿骨整復料\" = 123456789012345, \"長期逓減率\" = 7500, \"電療料3\" = -25000"));
    // The export writes the scaled integers back as decimals: 16005000 as 1600.5, and 1 as 0.0001,
    // the smallest step.
    const QString text = tools::exportPrices(db.folder());
    EXPECT_TRUE(text.contains(u8("初検料 = 1600.5\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u8("再検料 = 0.0001\n"))) << text.toStdString();

    TempDatabase other; // holds the sample list until the export is loaded over it
    tools::loadPrices(other.folder(), tools::parsePrices(text, u8("exported.txt")));
    for (const auto& f : schema::priceListFields()) {
        // quote() shows each value together with its storage class, so an integer that came back
        // as a real would compare unequal.
        const QString q = u8("SELECT quote(\"%1\") FROM \"捻挫打撲基料金\"").arg(f.qname());
        EXPECT_EQ(db.value(q).toStdString(), other.value(q).toStdString()) << f.name;
    }
}

TEST(InitDb, AnEmptyPriceIsExportedAsACommentTheLoadThenAsksFor)
{
    TempDatabase db;
    db.sql(u8("UPDATE \"捻挫打撲基料金\" SET \"再検料\" = NULL"));
    const QString text = tools::exportPrices(db.folder());
    // A NULL amount is written commented out. The loader then sees that field as missing and
    // refuses the list instead of loading an empty price.
    EXPECT_TRUE(text.contains(u8("# 再検料 ="))) << text.toStdString();
    EXPECT_THROW(tools::parsePrices(text, u8("exported.txt")), ConversionError);
}

class InitDbCommand : public testing::Test {
protected:
    // Exit code, and standard output followed by standard error.
    std::pair<int, QString> run(const QStringList& args)
    {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // Pointing the tool at the test's own temporary root keeps every run away from the real
        // data folder.
        env.insert(u8("HARUNIRE_ROOT"), root.path());
        p.setProcessEnvironment(env);
        p.start(tool, args);
        if (!p.waitForFinished(20000)) { // one still running would report exit code 0
            p.kill();
            p.waitForFinished();
            return std::pair{-1, u8("harunire-initdb did not finish")};
        }
        // Standard output and standard error are joined, so the checks need not care which stream
        // a message went to.
        return std::pair{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    const QString tool = inBuild("/tools/harunire-initdb");
    QTemporaryDir root;
};

TEST_F(InitDbCommand, CreatesOnceAndSaysSo)
{
    // The first run makes the database and the second finds it; both succeed with 0.
    auto [rc1, out1] = run({});
    EXPECT_EQ(rc1, 0);
    EXPECT_TRUE(out1.contains(u8("を作りました"))) << out1.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root.filePath(u8("sa/tables.sqlite3"))));
    auto [rc2, out2] = run({});
    EXPECT_EQ(rc2, 0);
    EXPECT_TRUE(out2.contains(u8("すでにあります"))) << out2.toStdString();

    QFile bad(root.filePath(u8("bad.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("# comment\n初検料 = abc\n");
    bad.close();
    auto [rc3, out3] = run({u8("--prices"), bad.fileName()});
    EXPECT_EQ(rc3, 1);
    // The bad amount sits on the second line, so the line count starts at 1 and includes comment
    // lines.
    EXPECT_TRUE(out3.contains(u8("2 行目"))) << out3.toStdString();
}
TEST_F(InitDbCommand, ExportsThePriceListToStandardOutputOrAFile)
{
    ASSERT_EQ(run({}).first, 0);
    QFile own(root.filePath(u8("own.txt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(samplePriceText().replace(u8("再検料 = 410"), u8("再検料 = 412.25")).toUtf8());
    own.close();
    ASSERT_EQ(run({u8("--prices"), own.fileName()}).first, 0);

    const auto [rc, out] = run({u8("--export-prices")});
    EXPECT_EQ(rc, 0);
    // The amount loaded from own.txt, 412.25, must come back in the export on a line of its own.
    EXPECT_TRUE(out.contains(u8("\n再検料 = 412.25\n"))) << out.toStdString();
    const QString file = root.filePath(u8("exported.txt"));
    EXPECT_EQ(run({u8("--export-prices"), file}).first, 0);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Exporting to a file writes the same text that goes to standard output.
    EXPECT_EQ(QString::fromUtf8(exported.readAll()).toStdString(), out.toStdString());

    // A target in a folder that does not exist is a file error, 1.
    EXPECT_EQ(run({u8("--export-prices"), root.filePath(u8("no/such/folder/x.txt"))}).first, 1);
    // Conflicting options are a command-line error, 2, unlike the 1 of an unwritable file.
    EXPECT_EQ(run({u8("--export-prices"), u8("--prices"), own.fileName()}).first, 2);
    // An import reads neither a price list nor a clinic file given beside it.
    EXPECT_EQ(run({u8("--import"), root.path(), u8("--prices"), own.fileName()}).first, 2);
    EXPECT_EQ(run({u8("--import"), root.path(), u8("--clinic"), own.fileName()}).first, 2);
}

// A bad command line names what is wrong before the usage; a price list that
// cannot be read says why.
TEST_F(InitDbCommand, SaysWhatIsWrongWithTheCommandLineAndTheFile)
{
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{u8("--price"), u8("a.txt")}, "「--price」は使えません"},
        {{u8("--prices")}, "--prices の後に"},
        {{u8("--clinic"), QString()}, "--clinic の後に"},
        {{u8("--dry-run")}, "--dry-run は --import と一緒に"},
        {{u8("--export-prices"), u8("--import"), u8("x")}, "--export-prices と --import は一緒に使えません"},
        {{u8("--import"), u8("x"), u8("--clinic"), u8("c.txt")}, "--import と --clinic は一緒に使えません"},
    };
    // Every command-line error exits with 2, and its output also contains the usage.
    for (const auto& c : cases) {
        const auto [rc, out] = run(c.args);
        EXPECT_EQ(rc, 2) << c.says;
        EXPECT_TRUE(out.contains(u8(c.says))) << out.toStdString();
        EXPECT_TRUE(out.contains(u8("使い方"))) << out.toStdString();
    }

    // A price list that cannot be read is a file error, 1, and the message names the file and the
    // reason.
    const auto [rc, out] = run({u8("--prices"), root.filePath(u8("missing.txt"))});
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(out.contains(u8("missing.txt を読めません: ファイルがありません。"))) << out.toStdString();
    const auto [rc2, out2] = run({u8("--prices"), root.path()});
    EXPECT_EQ(rc2, 1);
    EXPECT_TRUE(out2.contains(u8("ファイルではなくフォルダです"))) << out2.toStdString();
}

// Run again on an existing database, it says it uses it as it is and names
// what it still made, so "nothing changed" is never followed by a change.
TEST_F(InitDbCommand, ASecondRunSaysWhatItMadeAndWhatItLeft)
{
    ASSERT_EQ(run({}).first, 0);
    // With clinic.txt removed, the second run must create it again while still using the existing
    // database.
    QFile::remove(root.filePath(u8("clinic.txt")));
    const auto [rc, out] = run({});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains(u8("はすでにあります。中身はそのまま使います。"))) << out.toStdString();
    EXPECT_FALSE(out.contains(u8("何も変えていません"))) << out.toStdString();
    EXPECT_TRUE(out.contains(u8("clinic.txt を作りました"))) << out.toStdString();
}

TEST_F(InitDbCommand, WarnsOfAFolderOthersCanOpenAndLeavesItsMode)
{
    ASSERT_EQ(run({}).first, 0);
    const QString folder = root.filePath(u8("sa"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const auto [rc, out] = run({});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains(u8("chmod 700 '") + folder + u8("'"))) << out.toStdString();
    // The tool only warns: the folder keeps the 0755 it was given.
    EXPECT_EQ(modeOf(folder), 0755);
}
} // namespace
