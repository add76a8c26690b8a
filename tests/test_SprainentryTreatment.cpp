/*
 * Parameterised tests of buttons 1 to 15 of the sprain/bruise window: the visit fees and the
 * per-site treatment kinds, each driven through the shared fee fixture. A case presses buttons
 * from the fixture's starting state, then checks which indicators are lime, the fee fields that
 * feesOf lists for those indicators, the memo (guideText or a named note) and, for long-term
 * sites, the stored marks. The groups cover onset-order refusals and displacements, withdrawal on
 * a second press, indicators in a foreign colour, visit fees against hand-set surcharges, empty
 * and missing prices, and whole bills calculated by Button32 at a forced rate.
 */
#include "SprainentryFeeFixture.h"

namespace {

// Each onset-order check on its own, then the combinations: a refusal and a
// displacement in one press, two refusals, and a row without a note after one
// with a note (the memo keeps the earlier note).
const PressCase checkCases[] = {
    {"Button3TakesBackSite1FirstTreatmentWithCold", {7}, 3, {3}, &note4r1},
    {"Button3TakesBackSite1FirstTreatment", {4}, 3, {3}, &note4r1},
    {"Button3KeepsSite1Aftercare", {10}, 3, {3, 10}, nullptr},
    {"Button4RefusedOnAReexamination", {3}, 4, {3}, &note4r1},
    {"Button5RefusedAfterSite1WithCold", {7}, 5, {7}, &note5r1},
    {"Button5DisplacesSite3Aftercare", {12}, 5, {5}, &note5r2},
    {"Button5DisplacesSite3AftercareWarmElectro", {15}, 5, {5}, &note5r2},
    {"Button5RefusedAndDisplacingInOnePress", {15, 7}, 5, {7}, &note5r2},
    {"Button5AfterSite1FirstTreatment", {4}, 5, {4, 5}, nullptr},
    {"Button6RefusedAfterSite2WithCold", {8}, 6, {8}, &note6r1},
    {"Button7RefusedOnAReexamination", {3}, 7, {3}, &note7r1},
    {"Button7DisplacesSite2FirstTreatment", {5}, 7, {7}, &note7r2},
    {"Button7RefusedAndDisplacingInOnePress", {5, 3}, 7, {3}, &note7r2},
    {"Button8DisplacesSite3FirstTreatment", {6}, 8, {8}, &note8r1},
    {"Button8DisplacesSite3Aftercare", {12}, 8, {8}, &note8r2},
    {"Button8DisplacesSite3AftercareWarmElectro", {15}, 8, {8}, &note8r2},
    {"Button9BesideAReexaminationAndSite2", {3, 5}, 9, {3, 5, 9}, nullptr},
    {"Button9AfterFirstTreatmentsWithCold", {7, 8}, 9, {7, 8, 9}, nullptr},
    {"Button9AfterPlainAftercares", {10, 11}, 9, {9, 10, 11}, nullptr},
    {"Button10DisplacesSite2LongTermKeepingItsMark", {26}, 10, {10}, nullptr, {false, true, false}},
    {"Button10DisplacesSite3LongTermKeepingItsMark", {27}, 10, {10}, nullptr, {false, false, true}},
    {"Button10DisplacesBothLongTerms", {26, 27}, 10, {10}, nullptr, {false, true, true}},
    {"Button11DisplacesSite3AftercareWarmElectro", {15}, 11, {11}, nullptr},
    {"Button11RefusedAfterSite1FirstTreatment", {4}, 11, {4}, &note11r2},
    {"Button11RefusedAfterSite1FirstTreatmentWithCold", {7}, 11, {7}, &note11r2},
    {"Button11DisplacesSite3LongTermKeepingItsMark", {27}, 11, {11}, nullptr, {false, false, true}},
    {"Button11DisplacingAndRefusedInOnePress", {15, 4}, 11, {4}, &note11r2},
    {"Button11RefusedThenDisplacingKeepsTheNote", {27, 4}, 11, {4}, &note11r2, {false, false, true}},
    {"Button12RefusedAfterSite2FirstTreatment", {5}, 12, {5}, &note12r1},
    {"Button12RefusedAfterSite2FirstTreatmentWithCold", {8}, 12, {8}, &note12r1},
    {"Button12RefusedAfterSite1FirstTreatment", {4}, 12, {4}, &note12r2},
    {"Button12RefusedAfterSite1FirstTreatmentWithCold", {7}, 12, {7}, &note12r2},
    {"Button12RefusedTwiceShowsTheLastNote", {4, 5}, 12, {4, 5}, &note12r2},
    {"Button13DisplacesSite2LongTermKeepingItsMark", {26}, 13, {13}, nullptr, {false, true, false}},
    {"Button14RefusedAfterSite1PlainAftercare", {10}, 14, {10}, &note14r1},
    {"Button14RefusedAfterSite1FirstTreatment", {4}, 14, {4}, &note14r2},
    {"Button14RefusedAfterSite1FirstTreatmentWithCold", {7}, 14, {7}, &note14r2},
    {"Button14DisplacesSite3LongTermKeepingItsMark", {27}, 14, {14}, nullptr, {false, false, true}},
    {"Button14RefusedThenDisplacingKeepsTheNote", {27, 7}, 14, {7}, &note14r2, {false, false, true}},
    {"Button14AfterSite1AftercareWarmElectro", {13}, 14, {13, 14}, nullptr},
    {"Button15RefusedAfterSite2PlainAftercare", {11}, 15, {11}, &note15r1},
    {"Button15RefusedAfterSite2FirstTreatment", {5}, 15, {5}, &note15r2},
    {"Button15RefusedAfterSite2FirstTreatmentWithCold", {8}, 15, {8}, &note15r2},
    {"Button15RefusedAfterSite1FirstTreatment", {4}, 15, {4}, &note15r3},
    {"Button15RefusedAfterSite1FirstTreatmentWithCold", {7}, 15, {7}, &note15r3},
    {"Button15RefusedAfterSite1PlainAftercare", {10}, 15, {10}, &note15r3},
    {"Button15RefusedTwiceAfterPlainAftercares", {10, 11}, 15, {10, 11}, &note15r3},
    {"Button15RefusedTwiceAfterFirstTreatments", {4, 5}, 15, {4, 5}, &note15r3},
    {"Button15AfterAftercaresWithWarmAndElectro", {13, 14}, 15, {13, 14, 15}, nullptr},
};

// The checking itself is the fixture's run; this test only feeds it one row of checkCases at a
// time.
TEST_P(SprainentryPressTest, OnsetOrderCheck)
{
    run(GetParam());
}
// pressCaseName turns each row's name into the test name, so every name in checkCases must be
// unique and made only of letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Checks, SprainentryPressTest, ::testing::ValuesIn(checkCases), pressCaseName);

// Pressed twice, a button takes back what it applied and nothing of the
// other sites; the second press runs no check and writes no note.
class SprainentryWithdrawTest : public SprainentryFeeTest, public ::testing::WithParamInterface<int> {};

TEST_P(SprainentryWithdrawTest, SecondPressTakesTheFeeBack)
{
    const int button = GetParam();
    // The first press starts from the fixture's state, so it must light exactly its own indicator;
    // the ASSERT stops the case there, since a withdrawal from any other state would test
    // something else.
    press(button);
    ASSERT_EQ(limeIndicators(), std::set{button});
    expectFeesOf({button});
    // The indicator is lime now, so this press is a withdrawal and, unlike the first, runs no
    // onset-order check.
    press(button);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(limeIndicators(), std::set<int>{});
    // With no indicator expected lime, every fee field feesOf knows of must read as empty again.
    expectFeesOf({});
    EXPECT_EQ(memo(), guideText);
}
// Range is half-open, so this covers buttons 1 through 15 and not 16.
INSTANTIATE_TEST_SUITE_P(Buttons, SprainentryWithdrawTest, ::testing::Range(1, 16), buttonName);

// Withdrawing empties only the fields the kind fills: what the operator typed
// into the site's other fields after applying it stays.
class SprainentryWithdrawOnlyOwnTest : public SprainentryFeeTest, public ::testing::WithParamInterface<int> {};

TEST_P(SprainentryWithdrawOnlyOwnTest, OtherFieldsOfTheSiteStay)
{
    const int button = GetParam();
    press(button);
    std::set<QString> own;
    // own holds the fields this button fills, as feesOf lists them.
    for (const auto& [field, value] : feesOf.at(button))
        own.insert(u8(field));
    const char* const site1[] = {"施療料1", "冷罨法料1", "後療料1", "温罨法料1", "電療料1"};
    // Only the site-1 fields the button does not fill get 9; if feesOf lists 施療料1 and 冷罨法料1 for
    // button 7, the other three fields get 9 and must still read 9 after the withdrawal.
    for (const char* field : site1)
        if (!own.contains(u8(field)))
            put(&window->records().fee, {{field, "9"}});
    // Second press: the withdrawal must empty own and nothing else.
    press(button);
    for (const char* field : site1)
        EXPECT_EQ(storedFee(field), own.contains(u8(field)) ? emptyField : QStringLiteral("9")) << field;
}
// Buttons 4, 7, 10 and 13 are the four kinds that act on site 1, the fields listed in site1.
INSTANTIATE_TEST_SUITE_P(Site1Kinds, SprainentryWithdrawOnlyOwnTest, ::testing::Values(4, 7, 10, 13), buttonName);

// An indicator in a colour no button paints: the press changes nothing at
// all, even where a check would otherwise fire (Shape3 is lime).
class SprainentryForeignColourTest : public SprainentryFeeTest, public ::testing::WithParamInterface<int> {};

TEST_P(SprainentryForeignColourTest, PressDoesNothing)
{
    const int button = GetParam();
    // Re-examination plus a site-1 aftercare gives a state where some presses would refuse and
    // note, e.g. button 4 on a re-examination, so a note in the memo would show the check ran.
    press(3);
    press(13);
    // Each button's own indicator is the Shape with its number; sky blue is neither white (apply)
    // nor lime (withdraw).
    shape(button)->setBrushColor(widgets::clSkyBlue);
    // The records and lime set are taken after the colour change, so the comparison covers only
    // what the press does.
    const auto fee = stored(tables::schema::feeTableName);
    const auto extra = stored(tables::schema::extraFeeTableName);
    const std::set<int> lime = limeIndicators();
    press(button);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The press must not repaint the indicator white or lime either.
    EXPECT_EQ(shape(button)->brushColor(), widgets::clSkyBlue);
    EXPECT_EQ(limeIndicators(), lime);
    EXPECT_EQ(stored(tables::schema::feeTableName), fee);
    EXPECT_EQ(stored(tables::schema::extraFeeTableName), extra);
    EXPECT_EQ(memo(), guideText);
}
INSTANTIATE_TEST_SUITE_P(Buttons, SprainentryForeignColourTest, ::testing::Range(1, 16), buttonName);

// The visit fees, and the first-visit surcharges (after-hours, late-night,
// holiday, night/storm) that go when the visit stops being a first visit.
struct VisitCase {
    std::string name;
    std::vector<int> before;
    int press;
    std::set<int> limeAfter; // of the visit and site indicators
    // Whether the press leaves the four surcharge indicators lime and their stored amounts in
    // place, or withdraws both.
    bool surchargesKept;
};
void PrintTo(const VisitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SprainentryVisitFeeTest : public SprainentryFeeTest, public ::testing::WithParamInterface<VisitCase> {
protected:
    // After-hours, late-night, holiday and night/storm, the surcharges that belong to a first
    // visit.
    static inline const int surchargeIndicators[] = {21, 22, 23, 28};

    // Set by hand, not by their buttons: the buttons keep the time surcharges exclusive and need a
    // travel band for night/storm, so only this way are all four present at once, even when no
    // first visit was pressed.
    void applySurcharges()
    {
        for (int n : surchargeIndicators)
            shape(n)->setBrushColor(widgets::clLime);
        // The amounts are arbitrary; each check below only compares against what is written here.
        put(&window->records().fee, {{"時間外加算", "540"}, {"深夜加算", "1560"}, {"休日加算", "1560"}});
        put(&window->records().extraFee, {{"夜間暴風難路", "2300"}});
    }
};

TEST_P(SprainentryVisitFeeTest, Press)
{
    const VisitCase& c = GetParam();
    press(c.before);
    // Surcharges go on after the before presses, so every case starts the tested press with all
    // four applied.
    applySurcharges();
    press(c.press);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Expected lime set: the case's visit and site indicators, plus the four surcharge ones when
    // kept; e.g. SwitchingToConsultationKeepsTheSurcharges expects {2, 21, 22, 23, 28}.
    std::set<int> lime = c.limeAfter;
    if (c.surchargesKept)
        lime.insert(std::begin(surchargeIndicators), std::end(surchargeIndicators));
    EXPECT_EQ(limeIndicators(), lime);
    // Only the visit and site fees are checked through feesOf; the surcharge fields are checked
    // one by one below.
    expectFeesOf(c.limeAfter);
    const auto kept = [&](const char* value) { return c.surchargesKept ? u8(value) : emptyField; };
    EXPECT_EQ(storedFee("時間外加算"), kept("540"));
    EXPECT_EQ(storedFee("深夜加算"), kept("1560"));
    EXPECT_EQ(storedFee("休日加算"), kept("1560"));
    EXPECT_EQ(storedExtra("夜間暴風難路"), kept("2300"));
    // Dropping the night/storm amount must leave the extra-fee record posted, not in Edit.
    EXPECT_EQ(window->records().extraFee.state(), tables::Table::State::Browse);
    EXPECT_EQ(memo(), guideText);
}

// A re-examination counts as no first visit, so replacing one drops the surcharges, while
// withdrawing a re-examination leaves the hand-set surcharges and site 1's aftercare in place.
INSTANTIATE_TEST_SUITE_P(
    Visits, SprainentryVisitFeeTest,
    ::testing::Values(VisitCase{"FirstExamination", {}, 1, {1}, true},
                      VisitCase{"FirstExaminationWithConsultation", {}, 2, {2}, true},
                      VisitCase{"SwitchingToPlainFirstExaminationDropsTheConsultation", {2}, 1, {1}, true},
                      VisitCase{"SwitchingToConsultationKeepsTheSurcharges", {1}, 2, {2}, true},
                      VisitCase{"FirstExaminationWithdrawnDropsTheSurcharges", {1}, 1, {}, false},
                      VisitCase{"ConsultationWithdrawnDropsTheSurcharges", {2}, 2, {}, false},
                      VisitCase{"ReexaminationReplacesAFirstVisitAndItsSurcharges", {2}, 3, {3}, false},
                      VisitCase{"ReexaminationWithdrawnEmptiesOnlyItsFee", {3, 10}, 3, {10}, true},
                      VisitCase{"FirstExaminationReplacesAReexamination", {3}, 1, {1}, true},
                      VisitCase{"VisitFeeLeavesTheSiteFees", {4, 5}, 2, {2, 4, 5}, true}),
    [](const ::testing::TestParamInfo<VisitCase>& info) { return info.param.name; });

// The price list is copied as it stands: an empty price makes an empty fee,
// which the calculation then does not count as a treated site.
TEST_F(SprainentryFeeTest, EmptyPriceGivesAnEmptyFee)
{
    // The prices are present but empty, unlike the missing-price cases below.
    setPrices({{"施療料1", ""}, {"冷罨法料1", ""}});
    // The press still counts as applied: indicator 7 lights and no error is reported.
    press(7);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(limeIndicators(), std::set{7});
    EXPECT_EQ(storedFee("施療料1"), emptyField);
    EXPECT_EQ(storedFee("冷罨法料1"), emptyField);
}

struct MissingPriceCase {
    const char* price;
    std::vector<int> before;
    int press;
};
void PrintTo(const MissingPriceCase& c, std::ostream* os)
{
    *os << c.price;
}
class SprainentryMissingPriceTest : public SprainentryFeeTest,
                                    public ::testing::WithParamInterface<MissingPriceCase> {};

// The fixture helper does the whole check with the named price taken out of the list; the before
// presses give the button a state it would otherwise change, such as a first visit that a
// re-examination would replace.
TEST_P(SprainentryMissingPriceTest, PressChangesNothing)
{
    const MissingPriceCase& c = GetParam();
    expectPressChangesNothingWithout(c.price, c.before, c.press);
}
// Each price belongs to the pressed button: 初検料 to 1, 再検料 to 3, 施療料1 to 4, 冷罨法料2 to 8, 電療料3 to 15.
INSTANTIATE_TEST_SUITE_P(Prices, SprainentryMissingPriceTest,
                         ::testing::Values(MissingPriceCase{"初検料", {3, 10}, 1},
                                           MissingPriceCase{"再検料", {1, 7}, 3},
                                           MissingPriceCase{"施療料1", {3, 13}, 4},
                                           MissingPriceCase{"冷罨法料2", {13, 14}, 8},
                                           MissingPriceCase{"電療料3", {12}, 15}));

// Whole visits: the buttons, then "計算" at a forced rate, against bills worked
// out by hand from the sample prices.
struct VisitBill {
    std::string name;
    std::vector<int> presses;
    const char* outsideInsurance; // typed into Edit1
    // Handed to nextDraw before 計算; rate is the 負担率 the test expects the calculation to store for
    // it.
    int draw;
    const char* rate;
    const char* insuredTotal;
    const char* copayment;
    const char* counter;
    // Null when the memo must still hold guideText at the end.
    const QString* note;
    // The long-term mark expected for each of the three sites, compared through storedMarks.
    std::array<bool, 3> marks;
};
void PrintTo(const VisitBill& c, std::ostream* os)
{
    *os << c.name;
}

class SprainentryVisitBillTest : public SprainentryFeeTest, public ::testing::WithParamInterface<VisitBill> {};

TEST_P(SprainentryVisitBillTest, CalculatedBill)
{
    const VisitBill& c = GetParam();
    press(c.presses);
    type(QStringLiteral("Edit1"), u8(c.outsideInsurance));
    nextDraw = c.draw;
    // Button32 is 計算: it fills the totals checked below from the stored fees, Edit1 and the drawn
    // rate.
    click(QStringLiteral("Button32"));

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const auto fee = stored(tables::schema::feeTableName);
    // An empty Edit1 is stored as 0, not as an empty field.
    const QString outside = *c.outsideInsurance ? u8(c.outsideInsurance) : QStringLiteral("0");
    const std::pair<const char*, QString> expected[] = {
        {"負担率", u8(c.rate)},
        {"保険料金合計", u8(c.insuredTotal)},
        {"一部負担金", u8(c.copayment)},
        {"保険外料金", outside},
        {"窓口料金", u8(c.counter)},
        {"料金", u8(c.counter)},
        {"負傷部位数", QStringLiteral("3")},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(fee.at(u8(field)), value) << field;
    // marks converts the three flags into the form storedMarks reads back.
    EXPECT_EQ(storedMarks(), marks(c.marks));
    EXPECT_EQ(memo(), c.note ? *c.note : guideText);
}

// 窓口料金 is the copayment plus the outside-insurance fee: 830 + 300 = 1130, and 510 + 0 = 510.
INSTANTIATE_TEST_SUITE_P(
    Visits, SprainentryVisitBillTest,
    ::testing::Values(
        // 初検料 1550 + 初検時相談支援料 100, sites 1 and 2 first treatment with
        // cold compress (760 + 85 each); site 3's plain first treatment is
        // refused after site 2's cold compress, then entered with it
        // (760 + 51): 4151 yen. At 20 %: 830.2 -> 830, plus 300 outside insurance.
        VisitBill{"FirstVisitThreeSprains", {2, 7, 8, 6, 9}, "300", 0, "２割", "4151", "830", "1130", &note6r1, {}},
        // 再検料 410, long-term aftercare at sites 1 and 2 (379 + 56 + 25
        // each), site 3 aftercare with warm compress and electrotherapy
        // (303 + 45 + 20): 1698 yen. At 30 %: 509.4 -> 510.
        VisitBill{"ReexaminationWithLongTermSites",
                  {3, 25, 26, 15},
                  "",
                  31,
                  "３割",
                  "1698",
                  "510",
                  "510",
                  nullptr,
                  {true, true, false}}),
    [](const ::testing::TestParamInfo<VisitBill>& info) { return info.param.name; });

} // namespace
