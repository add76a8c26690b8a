// The display-mode tables of both windows against their forms: a misspelt
// control name fails here, not as a control left showing at run time.
#include "BothWindows.h"
#include "TempDatabase.h"
#include "widgets/DisplayModes.h"

namespace {

class DisplayModesTest : public WindowTest {};

TEST_F(DisplayModesTest, EveryNamedControlIsOnItsForm)
{
    TempDatabase db;
    const TForm1 form1(db.folder());
    EXPECT_EQ(widgets::missingControls(&form1, TForm1::displayModes()), QStringList());
    const TForm6 form6(db.folder());
    EXPECT_EQ(widgets::missingControls(&form6, TForm6::displayModes()), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A name the form lacks is reported, and applying the table passes over it.
TEST_F(DisplayModesTest, AMisspeltNameIsReportedAndSkipped)
{
    QWidget form;
    QWidget* present = new QWidget(&form);
    present->setObjectName(QStringLiteral("Button1"));
    const widgets::DisplayMode modes[] = {{'b', {"Button1", "Buton2"}, {}}};
    EXPECT_EQ(widgets::missingControls(&form, modes), QStringList{QStringLiteral("Buton2")});
    form.show();
    widgets::applyDisplayMode(&form, modes, 'b');
    EXPECT_FALSE(present->isVisible());
}

} // namespace
