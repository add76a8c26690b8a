/*
 * Runs the receipt program against a test database that the fixture fills with one calculated
 * visit, and reads back the PDF through poppler's text tools. It checks that every name and amount
 * sits on its line, that each page carries the sample mark and embedded fonts, and that long texts
 * stay inside the margins. Records no calculation could leave, bad clinic files and bad command
 * lines are refused with exit code 1 or 2 and no file. One fixture starts a private CUPS spooler
 * to check the default-printer path end to end, and the last test pins how yen amounts are
 * formatted.
 */
#include "ReceiptFixture.h"
#include "TestHelpers.h"

#include "fees/Catalog.h"
#include "fees/Rate.h"
#include "receipt/Clinic.h"
#include "receipt/VisitFigures.h"
#include "tables/Schema.h"
#include "tables/Table.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ReceiptCommand : public testing::Test, public ReceiptFixture {
protected:
    QString pdf() const { return QDir(db.root()).filePath(QStringLiteral("out.pdf")); }
    Outcome toPdf() const { return receipt({QStringLiteral("--pdf"), pdf()}); }
};

// The statement's name of a stored field, from the engine's catalog.
QString lineName(const char* field)
{
    // Returns the name of the first catalog entry whose stored field matches; an unknown field
    // fails the test and yields an empty name.
    for (const fees::InsuredFee& f : fees::insuredFees())
        if (QString::fromUtf8(f.field) == u8(field))
            return QString::fromUtf8(f.name);
    ADD_FAILURE() << "not an insured fee: " << field;
    return {};
}

// A line of the laid-out text that holds both texts, left to right, the right
// one a whole figure: "800円" is not found in "1,800円", nor "1割" in "11割".
bool onOneLine(const QString& text, const QString& left, const QString& right)
{
    // Only characters that could extend a number count against a match, so a space or a label may
    // stand right before the figure.
    const QRegularExpression figure(QStringLiteral("(?<![0-9０-９,.\\-])") + QRegularExpression::escape(right)
                                    + QStringLiteral("(?![0-9０-９])"));
    // The figure is searched only after the first place the left text appears, so it must stand to
    // its right on that same line.
    for (const QString& line : text.split(u'\n')) {
        const qsizetype at = line.indexOf(left);
        if (at >= 0 && figure.match(line, at + left.size()).hasMatch())
            return true;
    }
    return false;
}

// Every amount of the calculated visit beside its label, as on paper.
void expectEveryAmountOnItsLine(const QString& text)
{
    const struct {
        const char* field;
        const char* amount;
    } lines[] = {
        {"初検料", "1,000円"}, {"施療料1", "800円"},    {"冷罨法料1", "100円"},
        {"往療料", "2,000円"}, {"金属副子", "1,000円"}, {"夜間暴風難路", "2,000円"},
    };
    for (const auto& l : lines)
        EXPECT_TRUE(onOneLine(text, lineName(l.field), u8(l.amount))) << l.field;
    // The fees above add up to 1,000 + 800 + 100 + 2,000 + 1,000 + 2,000 = 6,900; three tenths of
    // that is 2,070, and adding the 500.5 outside insurance gives 2,570.5.
    for (const auto& [label, value] :
         {std::pair{"保険料金合計", "6,900円"}, std::pair{"負担率", "３割"}, std::pair{"一部負担金", "2,070円"},
          std::pair{"保険外料金", "500.5円"}, std::pair{"窓口料金", "2,570.5円"}, std::pair{"領収金額", "2,570.5円"}})
        EXPECT_TRUE(onOneLine(text, u8(label), u8(value))) << label;
}

TEST_F(ReceiptCommand, ThePdfHoldsEveryFigureAndNameOfTheVisit)
{
    db.sql(u8(calculatedVisit));
    const Outcome run = toPdf();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QString text = pdfText(pdf());

    // Whitespace of every kind, full-width spaces included, is removed, so texts the layout breaks
    // or spaces out still match whole.
    QString flat = text;
    flat.remove(QRegularExpression(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption));
    for (const char* s : {"領収証", "明細書", "はるにれ接骨院", "北海道札幌市中央区北一条西二丁目", "011-000-0000",
                          "2024年6月3日", "患者番号1234", "山田太郎", "ヤマダタロウ"})
        EXPECT_TRUE(flat.contains(u8(s))) << s;

    expectEveryAmountOnItsLine(text);
    // Only fees with an amount are listed: 施療料2 is empty.
    EXPECT_FALSE(text.contains(lineName("施療料2")));
    // One page for the receipt, one for the statement.
    EXPECT_EQ(pageCount(pdf()), 2);
    // It names a patient.
    EXPECT_FALSE(QFile::permissions(pdf()) & (QFile::ReadGroup | QFile::ReadOther));
}

// The rate was drawn at random: no page may pass for a real receipt. Its
// fonts go into the file, so it prints and shows the same everywhere.
TEST_F(ReceiptCommand, EveryPageSaysItIsASampleAndCarriesItsFonts)
{
    db.sql(u8(calculatedVisit));
    const Outcome run = toPdf();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(pageCount(pdf()), 2);
    for (const QString& page : {u8("1"), u8("2")}) {
        QString text = poppler(u8("pdftotext"), {u8("-f"), page, u8("-l"), page, pdf(), u8("-")});
        text.remove(QRegularExpression(u8("\\s"), QRegularExpression::UseUnicodePropertiesOption));
        EXPECT_TRUE(text.contains(u8("見本（練習用：負担率は無作為に決まります）"))) << "page " << page.toStdString();
    }

    // pdffonts prints two header lines, then one line per font.
    const QStringList fonts = poppler(u8("pdffonts"), {pdf()}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(fonts.isEmpty());
    // name, type (one or two words), encoding, then emb sub uni, object, generation
    const QRegularExpression embedded(u8("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+[0-9]+\\s+[0-9]+$"));
    for (const QString& font : fonts) {
        // The type column may be one or two words, so the columns are matched from the line's end;
        // the first of the three yes/no columns is the embedded flag.
        const auto m = embedded.match(font);
        ASSERT_TRUE(m.hasMatch()) << font.toStdString();
        EXPECT_EQ(m.captured(1), u8("yes")) << font.toStdString();
    }
}

// The longest statement there is: every insured fee charged, each on its own
// line beside its amount, still on one page.
TEST_F(ReceiptCommand, AVisitWithEveryInsuredFeeListsThemAll)
{
    // Both record tables are put in edit mode before any field is set and posted only after all
    // are set.
    tables::Table fee(db.folder(), u8(tables::schema::feeTableName));
    tables::Table extra(db.folder(), u8(tables::schema::extraFeeTableName));
    fee.open();
    extra.open();
    fee.edit();
    extra.edit();
    const receipt::RecordTables byName = receipt::recordTables(fee, extra);
    tables::Currency total;
    std::vector<std::pair<QString, QString>> lines;
    for (const fees::InsuredFee& f : fees::insuredFees()) {
        // Each fee gets its own amount, 1,000, then 1,111, 1,222 and so on, so no figure on the
        // page can be taken for another fee's.
        const tables::Currency amount = tables::Currency::fromYen(1000 + 111 * static_cast<int>(lines.size()));
        byName(f.table).fieldByName(f.field).setAsCurrency(amount);
        total += amount;
        lines.emplace_back(QString::fromUtf8(f.name), receipt::yen(amount));
    }
    // At one tenth, with nothing outside insurance, the copayment is also the window charge.
    const tables::Currency copayment = fees::copayment(total, 1);
    fee.fieldByName("保険料金合計").setAsCurrency(total);
    fee.fieldByName("負担率").setAsString(u8("１割"));
    fee.fieldByName("一部負担金").setAsCurrency(copayment);
    fee.fieldByName("窓口料金").setAsCurrency(copayment);
    fee.fieldByName("年月日").setAsDate(QDate(2024, 6, 3));
    fee.post();
    extra.post();

    const Outcome run = toPdf();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = pdfText(pdf());
    for (const auto& [name, amount] : lines)
        EXPECT_TRUE(onOneLine(text, name, amount)) << name.toStdString() << " " << amount.toStdString();
    EXPECT_TRUE(onOneLine(text, u8("保険料金合計"), receipt::yen(total)));
    // The statement still fits on one page, so the document stays at two.
    EXPECT_EQ(pageCount(pdf()), 2);
}

// Figures that no calculation leaves behind: the receipt would not add up.
TEST_F(ReceiptCommand, RefusesARecordThatIsNotOneWholeCalculation)
{
    // Each change breaks one figure of a calculated visit. 再検料 is stored in ten-thousandths of a
    // yen, so 3000000 adds 300円 and the lines sum to 6,900 + 300 = 7,200. At １割 the copayment
    // would be 690, not the stored 2,070. With 保険外料金 at 0, the 2,070 no longer makes 2,570.5.
    const struct {
        const char* change;
        const char* message;
    } cases[] = {
        {"UPDATE \"料金\" SET \"年月日\" = NULL", "まだ計算されていません"},
        {"UPDATE \"料金\" SET \"保険料金合計\" = NULL", "まだ計算されていません"},
        // a fee pressed after the calculation
        {"UPDATE \"料金\" SET \"再検料\" = 3000000",
         "計算の後で料金が変わっています（明細の合計 7,200円、保険料金合計 6,900円）"},
        // a calculation that stored its rate and then failed
        {"UPDATE \"料金\" SET \"負担率\" = '１割'",
         "負担率 １割 の一部負担金は 690円 のはずですが、記録では 2,070円 です。"},
        {"UPDATE \"料金\" SET \"負担率\" = '５割'", "負担率「５割」は"},
        {"UPDATE \"料金\" SET \"保険外料金\" = 0",
         "窓口料金 2,570.5円 が一部負担金と保険外料金の和 2,070円 と合いません。"},
    };
    for (const auto& c : cases) {
        // Both tables are emptied and the visit inserted afresh for every case, so each change is
        // the only fault in the record.
        db.sql(u8("DELETE FROM \"料金\"; DELETE FROM \"料金2\";") + u8(calculatedVisit));
        db.sql(u8(c.change));
        // Removed first, so the absence check below sees only what this run wrote.
        QFile::remove(pdf());
        const Outcome run = toPdf();
        EXPECT_EQ(run.exitCode, 1) << c.change;
        EXPECT_TRUE(run.err.contains(u8(c.message))) << c.change << "\n" << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf())) << c.change;
    }
}

TEST_F(ReceiptCommand, AFreshDatabaseHasNoReceiptYet)
{
    // With no visit calculated, the same message is given as for a record whose date or total is
    // empty.
    const Outcome run = toPdf();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u8("まだ計算されていません"))) << run.err.toStdString();
}

TEST_F(ReceiptCommand, AMissingOrMalformedClinicFileIsReportedAndNothingWritten)
{
    db.sql(u8(calculatedVisit));
    // A clinic file holding only the name lacks the address, and the message names the missing
    // key.
    writeClinic("名称 = はるにれ接骨院\n");
    Outcome run = toPdf();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u8("clinic.txt に「住所」がありません。"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf()));

    // With no clinic file at all, a different message is given.
    QFile::remove(clinicFile());
    run = toPdf();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u8("がありません。メニューから画面を開き直すと"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(ReceiptCommand, PlaceholdersArePrintedAsSuchAndWarnedAbout)
{
    db.sql(u8(calculatedVisit));
    // The template's placeholders do not stop the PDF: the exit is 0 and a warning goes to stderr.
    writeClinic(receipt::clinicTemplate());
    const Outcome run = toPdf();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u8("名称・住所・電話番号が未設定"))) << run.err.toStdString();
    const QString text = pdfText(pdf());
    for (const char* s : {"【未設定】施術所の名称", "【未設定】施術所の住所", "【未設定】電話番号"})
        EXPECT_TRUE(text.contains(u8(s))) << s;
}

// Every word of the longest texts the clinic file and the record can hold is
// on the page, inside the margins, and the texts come out whole.
TEST_F(ReceiptCommand, LongTextShrinksAndWrapsButStaysOnThePage)
{
    // Sixty characters of clinic name, a hundred of address, thirty digits of phone, then a
    // fifteen-character patient name and a fifteen-digit id.
    const QString name = u8("春楡").repeated(30);
    const QString address = u8("北海道札幌市中央区北一条西二丁目").repeated(6).left(100);
    const QString phone = QStringLiteral("0123456789").repeated(3);
    writeClinic((u8("名称 = ") + name + u8("\n住所 = ") + address + u8("\n電話番号 = ") + phone + u'\n').toUtf8());
    db.sql(u8(calculatedVisit));
    db.sql(u8("UPDATE \"料金\" SET \"氏名\" = '") + u8("鷹").repeated(15) + u8("', \"個人id\" = 123456789012345"));
    const Outcome run = toPdf();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // pdftotext -bbox lists each word with its box in points, page by page.
    const QString boxes = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf(), QStringLiteral("-")});
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // The first page's size stands for every page.
    const auto size = page.match(boxes);
    ASSERT_TRUE(size.hasMatch());
    // Inside the 10 mm margins, less a point for the glyphs' side bearings.
    const QRectF inside = QRectF(0, 0, size.captured(1).toDouble(), size.captured(2).toDouble())
                              .adjusted(10 / 25.4 * 72 - 1, 10 / 25.4 * 72 - 1, 1 - 10 / 25.4 * 72, 1 - 10 / 25.4 * 72);
    QString all;
    // Splitting on the page tag keeps the overlap check within one page, while the words' texts
    // are gathered across all pages.
    for (const QString& onePage : boxes.split(QStringLiteral("<page "), Qt::SkipEmptyParts)) {
        std::vector<std::pair<QRectF, QString>> words;
        for (auto it = word.globalMatch(onePage); it.hasNext();) {
            const auto w = it.next();
            const QRectF box(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                             QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()));
            all += w.captured(5);
            // Against each earlier word on the page, the box is shrunk by half a point a side, so
            // words that only touch do not count as an overlap.
            EXPECT_TRUE(inside.contains(box)) << w.captured(5).toStdString();
            // Text that outgrew its place would run into its neighbour.
            for (const auto& [other, text] : words)
                EXPECT_FALSE(box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(other))
                    << w.captured(5).toStdString() << " overlaps " << text.toStdString();
            words.emplace_back(box, w.captured(5));
        }
    }
    // Words are joined without spaces, so a text wrapped over several words still counts whole.
    for (const QString& s : {name, address, phone, u8("鷹").repeated(15), QStringLiteral("123456789012345")})
        EXPECT_GE(all.count(s), 2) << s.toStdString(); // on the receipt and on the statement
}

// A CUPS spooler of the test's own, with its own configuration folder and
// socket, and one queue that keeps each job as a file, exactly as the
// spooler passes it on to a printer's backend.
class ReceiptSpooler : public ReceiptCommand {
protected:
    // Everything cupsd uses lives under the temporary folder: its helper daemons come from the
    // system's CUPS by a link, and the backend and configuration are written here.
    void SetUp() override
    {
        ASSERT_TRUE(spool.isValid());
        for (const char* folder : {"conf", "cache", "state", "spool", "log", "bin/backend", "bin/filter"})
            ASSERT_TRUE(QDir().mkpath(at(folder)));
        ASSERT_TRUE(QFile::link(u8("/usr/lib/cups/daemon"), at("bin/daemon")));
        // With no arguments, the keep backend lists its one device; otherwise it copies the job
        // file, or standard input when no file is given, to the path after keep:. It writes to
        // .part and renames, so the wait in the test never sees half a job.
        write("bin/backend/keep",
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct keep \"Unknown\" \"Keep each job\"'; exit 0; fi\n"
              "out=${DEVICE_URI#keep:}\n"
              "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        // Run as root (mode 0700), so it may write into the test's private folder.
        QFile::setPermissions(at("bin/backend/keep"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // cupsd listens only on the socket in the temporary folder and allows everything, so
        // lpadmin and the receipt program need no authentication.
        write("conf/cupsd.conf", (u8("Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                     "  </Limit>\n</Policy>\n")
                                      .arg(socket()))
                                     .toUtf8());
        // Every folder cupsd writes to is pointed into the temporary one.
        QByteArray files = "FileDevice No\nUser lp\nGroup lp\n";
        for (const auto& [key, folder] :
             {std::pair{"ServerRoot", "conf"}, std::pair{"ServerBin", "bin"}, std::pair{"CacheDir", "cache"},
              std::pair{"StateDir", "state"}, std::pair{"RequestRoot", "spool"}, std::pair{"TempDir", "spool"}})
            files += QByteArray(key) + ' ' + at(folder).toUtf8() + '\n';
        for (const char* log : {"ErrorLog", "AccessLog", "PageLog"})
            files += QByteArray(log) + ' ' + at("log").toUtf8() + '/' + log + '\n';
        write("conf/cups-files.conf", files);

        // -f keeps cupsd in the foreground, so this QProcess owns it and TearDown can stop it.
        cupsd.start(u8("/usr/sbin/cupsd"),
                    {u8("-f"), u8("-c"), at("conf/cupsd.conf"), u8("-s"), at("conf/cups-files.conf")});
        ASSERT_TRUE(cupsd.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // The socket appearing means cupsd takes clients; up to 20 seconds are allowed.
        while (!QFileInfo::exists(socket()) && !clock.hasExpired(20000))
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(socket())) << cupsd.readAllStandardError().toStdString();
        // The queue desk is created enabled, with the keep backend aimed at job(), and then made
        // the default, so a print that names no printer lands in job.pdf.
        for (const QStringList& args : {QStringList{u8("-p"), u8("desk"), u8("-E"), u8("-v"), u8("keep:") + job()},
                                        QStringList{u8("-d"), u8("desk")}}) {
            QProcess admin;
            admin.setProcessEnvironment(spooled());
            admin.start(u8("/usr/sbin/lpadmin"), args);
            ASSERT_TRUE(admin.waitForFinished(20000));
            ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        }
    }
    void TearDown() override
    {
        // If cupsd has not stopped after ten seconds, it is killed so it cannot outlive the test.
        cupsd.terminate();
        if (!cupsd.waitForFinished(10000))
            cupsd.kill();
    }

    QString at(const char* path) const { return spool.filePath(u8(path)); }
    QString socket() const { return at("cups.sock"); }
    QString job() const { return at("job.pdf"); }
    void write(const char* path, const QByteArray& text) const
    {
        QFile f(at(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The environment of a client of this spooler.
    QProcessEnvironment spooled() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // CUPS_SERVER sends a client to this spooler's socket instead of the system's;
        // HARUNIRE_ROOT passes the test database's root.
        env.insert(u8("HARUNIRE_ROOT"), db.root());
        env.insert(u8("CUPS_SERVER"), socket());
        return env;
    }

    QTemporaryDir spool;
    QProcess cupsd;
};

TEST_F(ReceiptSpooler, PrintsBothA5PagesWithEveryAmountThroughARealSpooler)
{
    db.sql(u8(calculatedVisit));
    QProcess print;
    print.setProcessEnvironment(spooled());
    // No arguments: the receipt goes to the default queue, desk.
    print.start(inBuild("/receipt/harunire-receipt"), {});
    ASSERT_TRUE(print.waitForFinished(60000));
    ASSERT_EQ(print.exitCode(), 0) << print.readAllStandardError().toStdString();

    QElapsedTimer clock;
    clock.start();
    // The file appears only once the spooler has run the job through the backend, so the test
    // waits up to 30 seconds.
    while (!QFileInfo::exists(job()) && !clock.hasExpired(30000))
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(job())) << "the spooler printed nothing";
    EXPECT_EQ(pageCount(job()), 2);
    // A5 is about 419.5 × 595.3 points; the pattern accepts either rounding of each side.
    EXPECT_TRUE(poppler(u8("pdfinfo"), {job()})
                    .contains(QRegularExpression(u8("Page size: +4(19|20)[0-9.]* x 59[56][0-9.]* pts \\(A5\\)"))))
        << poppler(u8("pdfinfo"), {job()}).toStdString();
    expectEveryAmountOnItsLine(pdfText(job()));
    QString flat = poppler(u8("pdftotext"), {job(), u8("-")}); // in drawing order: the mark's lines together
    flat.remove(QRegularExpression(u8("\\s"), QRegularExpression::UseUnicodePropertiesOption));
    // One mark per page, two in all.
    EXPECT_EQ(flat.count(u8("見本（練習用：負担率は無作為に決まります）")), 2);
}

TEST_F(ReceiptCommand, AnUnwritableTargetIsReported)
{
    db.sql(u8(calculatedVisit));
    // The folder does not exist, so the PDF cannot be opened for writing.
    const Outcome run =
        receipt({QStringLiteral("--pdf"), QDir(db.root()).filePath(QStringLiteral("no/such/dir/r.pdf"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(u8("PDF ファイル"))) << run.err.toStdString();
}

TEST_F(ReceiptCommand, TheCommandLineIsCheckedAndExplained)
{
    EXPECT_EQ(receipt({QStringLiteral("--help")}).exitCode, 0);
    EXPECT_EQ(receipt({QStringLiteral("--version")}).exitCode, 0);
    // A --pdf or --printer without its value, a repeated --pdf and an empty file name are usage
    // errors with exit code 2, apart from the 1 of a refused record.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--pdf")}, QStringList{QStringLiteral("--printer")},
          QStringList{QStringLiteral("--pdf"), QStringLiteral("a"), QStringLiteral("--pdf"), QStringLiteral("b")},
          // An empty file name must not fall back to the printer.
          QStringList{QStringLiteral("--pdf"), QString()}}) {
        const Outcome run = receipt(bad);
        EXPECT_EQ(run.exitCode, 2) << bad.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(u8("使い方"))) << run.err.toStdString();
    }
}

TEST(ReceiptYen, GroupsThousandsAndKeepsEveryStoredDecimal)
{
    const struct {
        std::int64_t units;
        const char* text;
    } cases[] = {
        {0, "0円"},
        {1000000, "100円"},
        {12340000, "1,234円"},
        {-3000000, "-300円"},
        {-12340000, "-1,234円"},
        {12345675000, "1,234,567.5円"},
        {1, "0.0001円"},
        {-1234567891234, "-123,456,789.1234円"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(receipt::yen(tables::Currency::fromUnits(c.units)), u8(c.text)) << c.units;
}

} // namespace
