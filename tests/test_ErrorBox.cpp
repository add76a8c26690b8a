/*
 * Tests platform::guarded and platform::showError. guarded runs a callable: if it throws, guarded
 * reports the message and returns false; otherwise it returns true and reports nothing. Exceptions
 * from the tables library and standard exceptions show their own text, and any other thrown value
 * shows one generic sentence. `shown` records the messages reported while the fixture lives.
 * Without a sink, showError opens a modal critical message box owned by the given window.
 */
#include "QtApp.h"
#include "TestHelpers.h"

#include "platform/ErrorBox.h"
#include "tables/Error.h"

#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class ErrorBoxTest : public ::testing::Test {
protected:
    QApplication& app = qtApp();
    RecordedErrors shown;
};

TEST_F(ErrorBoxTest, TheGuardShowsWhatWasThrownAndStopsThere)
{
    const QString generic = QStringLiteral("予期しないエラーが発生しました。処理を中止しました。");
    const struct {
        const char* what;
        std::function<void()> fail;
        QString message;
    } cases[] = {
        {"conversion", [] { throw tables::ConversionError(QStringLiteral("「1x」は金額として正しくありません。")); },
         QStringLiteral("「1x」は金額として正しくありません。")},
        {"database", [] { throw tables::DatabaseError(QStringLiteral("表「料金」がありません。")); },
         QStringLiteral("表「料金」がありません。")},
        {"standard", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        {"anything", [] { throw 42; }, generic},
    };
    // `after` stays false only if the callable stopped at its throw.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared on each case, so each case compares only its own message.
        shown.clear();
        bool after = false;
        EXPECT_FALSE(platform::guarded(nullptr, [&] {
            c.fail();
            after = true;
        }));
        EXPECT_FALSE(after);
        EXPECT_EQ(shown, QStringList{c.message});
    }
}

TEST_F(ErrorBoxTest, TheGuardIsSilentWhenNothingFails)
{
    bool ran = false;
    EXPECT_TRUE(platform::guarded(nullptr, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ErrorBoxTest, WithoutASinkTheMessageIsACriticalBoxTitledWithTheApplication)
{
    // An empty sink makes showError fall back to a real message box.
    platform::setErrorSink({});
    QApplication::setApplicationDisplayName(QStringLiteral("多部位入力"));
    QWidget window;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false;
    // The zero-delay timer fires inside the box's modal loop. It reads the box, then accepts it so
    // that showError returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // Also checks that the box belongs to `window`.
        modal = box->isModal() && box->parentWidget() == &window;
        box->accept();
    });
    platform::showError(&window, QStringLiteral("表「料金」がありません。"));
    EXPECT_EQ(title, QStringLiteral("多部位入力"));
    EXPECT_EQ(text, QStringLiteral("表「料金」がありません。"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(modal);
}

} // namespace
