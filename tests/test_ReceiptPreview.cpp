#include "BothWindows.h"
#include "HelpText.h"
#include "ReceiptFixture.h"

#include "platform/Translations.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>

namespace {

class ReceiptPreview : public WindowTest, public testing::WithParamInterface<const Program*>, public ReceiptFixture {
protected:
    struct Seen {
        bool opened = false;
        QString title;
        int pages = 0;
        bool canSavePdf = false;
        QStringList toolTips; // of the toolbar's buttons, as the mouse shows them
    };

    // Ctrl+P as the operator presses it; the preview, if one opens, is looked
    // at and closed.
    Seen pressCtrlP()
    {
        Seen seen;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++tries > 500)
                    poll.stop();
                return;
            }
            poll.stop();
            seen.opened = true;
            seen.title = dialog->windowTitle();
            if (auto* pages = dialog->findChild<QPrintPreviewWidget*>())
                seen.pages = pages->pageCount();
            seen.canSavePdf = dialog->findChild<QAction*>(QStringLiteral("savePdf")) != nullptr;
            if (auto* bar = dialog->findChild<QToolBar*>())
                for (QAction* action : bar->actions())
                    if (!action->isSeparator() && !action->toolTip().isEmpty())
                        seen.toolTips << action->toolTip();
            dialog->reject();
        });
        poll.start(10);
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        poll.stop();
        return seen;
    }

    // The name "PDF に保存…" offers in its file dialog, which is then cancelled.
    QString suggestedPdfName()
    {
        QString name;
        // The file dialog runs inside the button's handler: a timer of its own
        // finds it there.
        QTimer filePoll;
        QObject::connect(&filePoll, &QTimer::timeout, [&] {
            if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                filePoll.stop();
                name = files->selectedFiles().value(0);
                files->reject();
            }
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            if (QAction* save = dialog->findChild<QAction*>(QStringLiteral("savePdf"))) {
                filePoll.start(10);
                save->trigger();
            }
            dialog->reject();
        });
        poll.start(10);
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        poll.stop();
        filePoll.stop();
        return name;
    }

    // Both record tables as stored and as the window holds them, with their states.
    QString everything() const
    {
        QString all;
        for (const auto& [table, record] : storedRecords(db.folder()))
            all += table + u':' + record + u'\n';
        for (tables::Table* t : records())
            all += recordState(*t) + QString::number(int(t->state())) + u'\n';
        return all;
    }

    void calculateAVisit()
    {
        press(GetParam()->feeButtons[0]); // 初検料
        press(GetParam()->feeButtons[1]); // 金属副子
        press(GetParam()->calculate);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
};

// Both helps tell the operator the name the preview suggests for the PDF,
// which the next test holds the preview to.
TEST(ReceiptPreviewHelp, GivesThePdfNameAsThePreviewSuggestsIt)
{
    expectBothHelpsSay("print.html", help::says::pdfName);
}

// A file name is seen by anyone who can list its folder.
TEST_P(ReceiptPreview, TheSuggestedPdfNameCarriesTheDayButNoPatientId)
{
    db.sql(u8("INSERT INTO \"料金\" (\"個人id\") VALUES (98765)"));
    start(*GetParam(), db.folder());
    calculateAVisit();
    const QString name = QFileInfo(suggestedPdfName()).fileName();
    EXPECT_EQ(name, u8("領収証_20240603.pdf")) << "the day the fixture's clock says";
}

TEST_P(ReceiptPreview, CtrlPOpensThePreviewOfTheCalculatedVisitAndChangesNothing)
{
    start(*GetParam(), db.folder());
    calculateAVisit();
    const QString before = everything();

    const Seen seen = pressCtrlP();
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.title, QStringLiteral("領収証・明細書の印刷プレビュー"));
    EXPECT_EQ(seen.pages, 2); // the receipt, then the statement
    EXPECT_TRUE(seen.canSavePdf);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(everything(), before);
}

TEST_P(ReceiptPreview, AnUncalculatedVisitGetsAMessageInsteadOfAPreview)
{
    start(*GetParam(), db.folder()); // the start-up reset empties totals and date
    const QString before = everything();
    const Seen seen = pressCtrlP();
    EXPECT_FALSE(seen.opened);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("まだ計算されていません"))) << errors[0].toStdString();
    EXPECT_EQ(everything(), before);
}

TEST_P(ReceiptPreview, AMissingClinicFileGetsItsMessage)
{
    start(*GetParam(), db.folder());
    calculateAVisit();
    QFile::remove(clinicFile());
    EXPECT_FALSE(pressCtrlP().opened);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("clinic.txt がありません"))) << errors[0].toStdString();
}

// A name still being typed is the visit on screen: it goes into the record
// the receipt reads, and is not stored by the preview.
TEST_P(ReceiptPreview, TextStillBeingTypedIsHandedOverNotStored)
{
    start(*GetParam(), db.folder());
    calculateAVisit();
    press(GetParam()->forceEdit);
    const auto stored = storedRecords(db.folder());
    auto* box = control<QLineEdit>(GetParam()->nameBox);
    box->setFocus();
    type(box, QStringLiteral("春楡　花子"), false);

    EXPECT_TRUE(pressCtrlP().opened);
    EXPECT_EQ(records()[0]->fieldByName("氏名").asString(), QStringLiteral("春楡　花子"));
    EXPECT_EQ(storedRecords(db.folder()), stored);
    EXPECT_EQ(window->focusWidget(), box); // the operator types on where they were
}

// Qt's own texts as the programs load them, taken out again after the test.
class QtInJapanese {
public:
    QtInJapanese() : missing(platform::installQtTranslations()) {}
    ~QtInJapanese()
    {
        for (auto* t : qtApp().findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    const QStringList missing;
};

// A right-click on the box; the texts of the menu that pops up.
QStringList contextMenuOf(QLineEdit* box)
{
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(box, &click);
    QStringList texts;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0); // without the shortcut
        menu->close();
    }
    return texts;
}

TEST_P(ReceiptPreview, QtsOwnTextsSpeakJapaneseInThePreviewAndABoxsMenu)
{
    const QtInJapanese japanese;
    ASSERT_TRUE(japanese.missing.isEmpty()) << japanese.missing.join(u' ').toStdString();
    start(*GetParam(), db.folder());
    calculateAVisit();

    const Seen seen = pressCtrlP();
    ASSERT_TRUE(seen.opened);
    for (const char* tip : {"次のページ", "幅をあわせる", "ページ設定", "印刷"})
        EXPECT_TRUE(seen.toolTips.contains(QString::fromUtf8(tip)))
            << tip << " in " << seen.toolTips.join(u'|').toStdString();
    for (const char* english : {"Next page", "Fit width", "Page setup", "Print"})
        EXPECT_FALSE(seen.toolTips.contains(QLatin1String(english))) << english;

    press(GetParam()->forceEdit);
    const QStringList menu = contextMenuOf(control<QLineEdit>(GetParam()->nameBox));
    EXPECT_TRUE(menu.contains(QStringLiteral("元に戻す(&U)"))) << menu.join(u'|').toStdString();
    EXPECT_TRUE(menu.contains(QStringLiteral("すべてを選択"))) << menu.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothWindows, ReceiptPreview, testing::ValuesIn(bothPrograms),
                         [](const auto& info) { return std::string(info.param->name); });

} // namespace
