// What the help says a window does, held to what the window does: each test
// runs the behaviour and checks the sentence the help states it in.
#include "BothWindows.h"
#include "HelpText.h"
#include "ReceiptFixture.h"

#include "receipt/Document.h"
#include "receipt/Preview.h"

#include <QPrintPreviewDialog>
#include <QTimer>

namespace {

class HelpStatements : public WindowTest, public testing::WithParamInterface<const Program*>, public ReceiptFixture {
protected:
    QString storedFee(const char* field) const { return db.value(feeQuery.arg(u8(field))); }

    // Ctrl+P; true when a preview opened (it is closed again at once).
    bool previewOpens()
    {
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
        poll.start(10);
        // A preview closed before leaves no window active; the key needs one.
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        poll.stop();
        return opened;
    }

    const QString feeQuery = u8("SELECT quote(\"%1\") FROM \"料金\" WHERE rowid = (SELECT min(rowid) FROM \"料金\")");
};

// The closing page: what was typed is stored on the way out, and a close
// that cannot store keeps the window open.
TEST_P(HelpStatements, ClosingStoresWhatWasTypedOrStaysOpen)
{
    expectBothHelpsSay("edit.html", help::says::closing);
    expectBothHelpsSay("edit.html", help::says::closeFails);
    expectBothHelpsSay("visit.html", help::says::closing);

    start(*GetParam(), db.folder());
    press(GetParam()->forceEdit);
    type(GetParam()->nameBox, u8("春楡　花子"));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(storedFee("氏名"), u8("'春楡　花子'"));

    start(*GetParam(), db.folder());
    press(GetParam()->forceEdit);
    type(GetParam()->nameBox, u8("楡　次郎"));
    db.sql(u8("ALTER TABLE \"料金\" RENAME TO \"held\""));
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(errors.size(), 1);
    db.sql(u8("ALTER TABLE \"held\" RENAME TO \"料金\""));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(storedFee("氏名"), u8("'楡　次郎'"));
}

// One visit is kept: "リセット" and opening the window empty the figures of
// the visit before, so its receipt can no longer be printed.
TEST_P(HelpStatements, OneVisitIsKeptAndPrintedBeforeItIsEmptied)
{
    for (const char* sentence : {help::says::oneVisit, help::says::resetEmpties, help::says::openingResets})
        expectBothHelpsSay("visit.html", sentence);
    expectBothHelpsSay("print.html", help::says::printCalculated);

    db.sql(u8(calculatedVisit));
    start(*GetParam(), db.folder());
    EXPECT_EQ(storedFee("保険料金合計"), u8("NULL")) << "opening the window";
    EXPECT_EQ(storedFee("年月日"), u8("NULL"));
    EXPECT_EQ(storedFee("氏名"), u8("'山田　太郎'")) << "the patient stays";
    EXPECT_FALSE(previewOpens());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u8("まだ計算されていません"))) << errors[0].toStdString();

    press(GetParam()->feeButtons[0]);
    press(GetParam()->calculate);
    EXPECT_NE(storedFee("保険料金合計"), u8("NULL"));
    errors.clear();
    EXPECT_TRUE(previewOpens());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    press(GetParam()->reset);
    EXPECT_EQ(storedFee("保険料金合計"), u8("NULL"));
    EXPECT_EQ(db.value(u8("SELECT count(*) FROM \"料金\"")), u8("1")) << "no second record keeps the visit";
    EXPECT_FALSE(previewOpens());
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().contains(u8("まだ計算されていません"))) << errors.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothWindows, HelpStatements, testing::ValuesIn(bothPrograms),
                         [](const auto& info) { return std::string(info.param->name); });

// The printing page quotes the mark every page carries, and says the PDF is
// its owner's alone, as harunire-receipt writes it.
class HelpOnPrinting : public testing::Test, public ReceiptFixture {};

TEST_F(HelpOnPrinting, TheSampleMarkAndThePrivatePdfAreAsTheHelpSays)
{
    expectBothHelpsSay("print.html", help::says::sample);
    expectBothHelpsSay("print.html", help::says::pdfPrivate);
    EXPECT_TRUE(u8(help::says::sample).contains(u8("「見本") + receipt::sampleReason() + u8("」")));

    db.sql(u8(calculatedVisit));
    const QString pdf = QDir(db.root()).filePath(u8("r.pdf"));
    ASSERT_EQ(receipt({u8("--pdf"), pdf}).exitCode, 0);
    EXPECT_EQ(QFile::permissions(pdf) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
    QString text = poppler(u8("pdftotext"), {pdf, u8("-")}); // in drawing order, the mark's two lines together
    text.remove(QRegularExpression(u8("\\s"), QRegularExpression::UseUnicodePropertiesOption));
    EXPECT_EQ(text.count(u8("見本") + receipt::sampleReason()), 2);
}

// The help speaks the glossary's words. The errors page is left out: it
// quotes the table layer's messages word for word as the boxes show them.
TEST(HelpWords, EveryPageUsesTheGlossarysWords)
{
    const char* const replaced[] = {
        "データの場所", "データの保存場所", "体験用", "医院", "ウィンドウ", "版を", "窓を", "窓で",
        "窓の",         "基本料金表"};
    for (fees::Window window : {fees::Window::Multisite, fees::Window::Sprainentry})
        for (const help::Page& page : help::pages(help::guide(window))) {
            if (page.file == u8("errors.html"))
                continue;
            for (const char* word : replaced)
                EXPECT_FALSE(page.body.contains(u8(word)) || page.title.contains(u8(word)))
                    << help::guide(window).program << " " << page.file.toStdString() << ": " << word;
        }
}

} // namespace
