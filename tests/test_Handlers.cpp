/*
 * Tests widgets::connectHandlers. It wires every button named ButtonN anywhere under a form,
 * including ones nested in panels, to the form's slot named after it. CloserClick exists, yet the
 * button named Closer is not wired. A handler that throws is stopped, and its message goes through
 * the platform error sink with the form as parent. Buttons clicked later still run their own
 * handlers.
 */
#include "QtApp.h"

#include "platform/ErrorBox.h"
#include "tables/Error.h"
#include "widgets/Handlers.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form as the windows write them: handlers named after their buttons,
// buttons nested in panels, and a button that is not a ButtonN.
class Form : public QWidget {
    Q_OBJECT
public:
    // Button12 sits beside Button1 to check that a button is matched to its own handler and not to
    // one whose name is a prefix of it.
    Form()
    {
        auto* panel = new QWidget(this);
        for (const char* name : {"Button1", "Button2", "Button12"})
            (new QPushButton(panel))->setObjectName(QString::fromLatin1(name));
        (new QPushButton(this))->setObjectName(QStringLiteral("Closer"));
    }
    QPushButton* button(const char* name) { return findChild<QPushButton*>(QString::fromLatin1(name)); }

    QStringList ran;

public slots:
    void Button1Click() { ran << "Button1"; }
    void Button2Click()
    {
        ran << "Button2 started";
        // Records before throwing, so the test can tell that the handler started.
        throw tables::DatabaseError(QStringLiteral("表「料金」を開けません。"));
    }
    void Button12Click() { ran << "Button12"; }
    void CloserClick() { ran << "Closer"; }
};

class HandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink is replaced before the buttons are wired and restored in TearDown. The sink it
        // captures is the one the test under way sees.
        previous = platform::setErrorSink([this](QWidget* parent, const QString& m) {
            errors << m;
            parents << parent;
        });
        widgets::connectHandlers(&form, &form);
    }
    void TearDown() override { platform::setErrorSink(previous); }

    QApplication& app = qtApp();
    Form form;
    QStringList errors;
    QList<QWidget*> parents;
    platform::ErrorSink previous;
};

TEST_F(HandlersTest, EachButtonRunsTheHandlerOfItsName)
{
    form.button("Button12")->click();
    form.button("Button1")->click();
    EXPECT_EQ(form.ran, (QStringList{"Button12", "Button1"}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(HandlersTest, OnlyButtonNIsWired)
{
    form.button("Closer")->click();
    EXPECT_TRUE(form.ran.isEmpty());
}

TEST_F(HandlersTest, AFailingHandlerStopsThereAndTheWindowShowsTheError)
{
    form.button("Button2")->click();
    form.button("Button1")->click();
    // Button1 still runs after Button2's failure.
    EXPECT_EQ(form.ran, (QStringList{"Button2 started", "Button1"}));
    EXPECT_EQ(errors, QStringList{QStringLiteral("表「料金」を開けません。")});
    EXPECT_EQ(parents, QList<QWidget*>{&form});
}

} // namespace

#include "test_Handlers.moc"
