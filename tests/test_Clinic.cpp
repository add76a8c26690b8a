/*
 * Checks how the clinic file is read and installed. `parseClinic` reads the three items from UTF-8
 * text; it tolerates layout differences and rejects malformed text with a message that starts with
 * the file name and, where there is one, the line. `readClinic` and `clinicFileFor` find and read
 * the file on disk. The fixture runs the harunire-initdb tool as a child process with
 * HARUNIRE_ROOT set to a temporary data root. It then checks what the tool leaves in clinic.txt: a
 * placeholder file made once, an edited file kept, and a `--clinic` file installed only when it
 * parses.
 */
#include "TestHelpers.h"
#include "receipt/Clinic.h"
#include "receipt/Error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using receipt::Clinic;

namespace {

// Returns the message of the `receipt::Error` that parsing throws, or `<accepted>` when it parses,
// so a prefix check against an expected message fails visibly on text that should have been
// refused.
QString parseError(const QByteArray& text)
{
    try {
        receipt::parseClinic(text, QStringLiteral("clinic.txt"));
    } catch (const receipt::Error& e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns `<missing>` when the file cannot be opened, so comparing it with expected contents fails
// instead of matching an empty read.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QByteArray goodClinic = "名称 = はるにれ接骨院\n住所 = 札幌市中央区北一条西2丁目\n電話番号 = 011-000-0000\n";

TEST(Clinic, ReadsTheThreeItemsWhateverTheSpacingCommentsAndSeparator)
{
    // Besides a comment line and a blank line, the input has a full-width separator, surrounding
    // spaces, a leading tab and a CRLF ending; all of them must be stripped.
    const Clinic c = receipt::parseClinic("\xEF\xBB\xBF# 施術所\n\n  名称＝はるにれ接骨院  \n住所 = 札幌市 北1条 #2\n"
                                          "\t電話番号=011-000-0000\r\n",
                                          QStringLiteral("clinic.txt"));
    EXPECT_EQ(c.name, QStringLiteral("はるにれ接骨院"));
    // The `#` inside the value is kept along with its inner spaces, so only a whole line can be a
    // comment.
    EXPECT_EQ(c.address, QStringLiteral("札幌市 北1条 #2"));
    EXPECT_EQ(c.phone, QStringLiteral("011-000-0000"));
    // None of the three values read here counts as a placeholder.
    EXPECT_TRUE(receipt::placeholderItems(c).isEmpty());
}

TEST(Clinic, RefusesAMalformedFileNamingTheLine)
{
    // Each message is matched as a prefix, so any text the parser adds after it does not matter.
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"名称 はるにれ接骨院\n住所 = 札幌\n電話番号 = 011\n",
         "clinic.txt の 1 行目: 「項目 = 内容」の形ではありません。"},
        {goodClinic + "院長 = 春楡\n", "clinic.txt の 4 行目: 項目「院長」はありません。"},
        {goodClinic + "名称 = 別の院\n", "clinic.txt の 4 行目: 「名称」が二度書かれています。"},
        {"名称 =\n住所 = 札幌\n電話番号 = 011\n", "clinic.txt の 1 行目: 「名称」の内容がありません。"},
        {"名称 = 院\n住所 = 札幌\n", "clinic.txt に「電話番号」がありません。"},
        {"", "clinic.txt に「名称」がありません。"},
        {"名称 = 院\n住所 = " + QByteArray(101, 'x') + "\n電話番号 = 011\n",
         "clinic.txt の 2 行目: 「住所」が長すぎます（100 文字まで）。"},
        // Saved as Shift_JIS by a Windows editor: 名称 in code page 932.
        {"\x96\xbc\x8f\xcc = x\n", "clinic.txt を読めません。UTF-8 で保存してください。"},
    };
    // `parseError` runs a second time only to print the actual message when the check fails.
    for (const auto& c : cases)
        EXPECT_TRUE(parseError(c.text).startsWith(QString::fromUtf8(c.message))) << parseError(c.text).toStdString();
}

// A fresh temporary folder holds no clinic.txt, so the message must say the file is missing and
// name the tool that makes one.
TEST(Clinic, AMissingFileSaysHowToMakeOne)
{
    QTemporaryDir dir;
    try {
        receipt::readClinic(dir.filePath(QStringLiteral("clinic.txt")));
        FAIL() << "a missing file was read";
    } catch (const receipt::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("がありません"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("harunire-initdb"))) << e.message().toStdString();
    }
}

// The clinic file sits in the parent of the database folder, not inside it.
TEST(Clinic, LivesInTheDataRootBesideTheDatabaseFolder)
{
    EXPECT_EQ(receipt::clinicFileFor(QStringLiteral("/data/harunire/sa")), QStringLiteral("/data/harunire/clinic.txt"));
}

// harunire-initdb as the README runs it, on a data root of its own.
class InitDbClinic : public testing::Test {
protected:
    // Runs the tool against this test's own root, keeps its standard error in `err` for failure
    // messages, and returns its exit code.
    int initdb(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HARUNIRE_ROOT"), root.path());
        p.setProcessEnvironment(env);
        p.start(inBuild("/tools/harunire-initdb"), args);
        EXPECT_TRUE(p.waitForFinished());
        err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }
    QString clinicFile() const { return root.filePath(QStringLiteral("clinic.txt")); }

    // Each test gets an empty data root of its own, removed when the fixture is destroyed.
    QTemporaryDir root;
    QString err;
};

// The first run must create a file whose three items all count as placeholders; a second run after
// the file is edited must leave its bytes unchanged.
TEST_F(InitDbClinic, CreatesAFileOfVisiblePlaceholdersOnceAndKeepsAnEditedOne)
{
    ASSERT_EQ(initdb({}), 0) << err.toStdString();
    const Clinic placeholders = receipt::readClinic(clinicFile());
    EXPECT_EQ(receipt::placeholderItems(placeholders),
              (QStringList{QStringLiteral("名称"), QStringLiteral("住所"), QStringLiteral("電話番号")}));

    writeFile(clinicFile(), goodClinic);
    ASSERT_EQ(initdb({}), 0) << err.toStdString();
    EXPECT_EQ(readFile(clinicFile()), goodClinic);
}

// `--clinic` installs a parsed copy and also creates the database under `sa`; a file missing an
// item, or a path that does not exist, makes the tool exit with 1 and leaves the installed file as
// it was.
TEST_F(InitDbClinic, InstallsTheClinicsOwnFileAndRefusesABrokenOneKeepingTheOld)
{
    const QString own = root.filePath(QStringLiteral("own.txt"));
    writeFile(own, goodClinic);
    ASSERT_EQ(initdb({QStringLiteral("--clinic"), own}), 0) << err.toStdString();
    EXPECT_EQ(readFile(clinicFile()), goodClinic);
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("sa/tables.sqlite3"))));

    writeFile(own, "名称 = 新しい院\n");
    EXPECT_EQ(initdb({QStringLiteral("--clinic"), own}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("「住所」がありません"))) << err.toStdString();
    EXPECT_EQ(readFile(clinicFile()), goodClinic);

    EXPECT_EQ(initdb({QStringLiteral("--clinic"), root.filePath(QStringLiteral("none.txt"))}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("がありません"))) << err.toStdString();
    EXPECT_EQ(readFile(clinicFile()), goodClinic);
}

} // namespace
