/*
 * Presses long-term aftercare buttons 25, 26 and 27 and checks the fees, the lit indicators, the
 * notes shown and the per-site long-term marks. Most cases go through the shared
 * SprainentryPressTest. Each PressCase gives a name, the presses made first, the button pressed,
 * the buttons expected lit afterwards, the expected note or null, and the expected mark for each
 * of the three sites. Further tests cover a second press withdrawing the entry, a press on a
 * foreign-coloured indicator, rounding of the reduced fee, and an empty or missing reduction rate.
 */
#include "SprainentryFeeFixture.h"

namespace {

// Mark masks indexed by site from 0, with true only for the site whose long-term mark is expected.
constexpr std::array<bool, 3> site1{true, false, false}, site2{false, true, false}, site3{false, false, true};

// Long-term aftercare: its amounts and mark, the onset-order refusals (each
// row on its own, two rows in one press with the later note shown), and the
// older sites it is admitted after.
const PressCase longTermCases[] = {
    {"Button25Applies", {}, 25, {25}, nullptr, site1},
    {"Button25ReplacesSite1FirstTreatmentWithCold", {7}, 25, {25}, nullptr, site1},
    {"Button25HasNoChecks", {3, 11}, 25, {3, 11, 25}, nullptr, site1},
    {"Button26WithSite1Untreated", {}, 26, {26}, nullptr, site2},
    {"Button26AfterSite1LongTerm", {25}, 26, {25, 26}, nullptr, {true, true, false}},
    {"Button26RefusedAfterSite1PlainAftercare", {10}, 26, {10}, &note26r1},
    {"Button26RefusedAfterSite1FirstTreatment", {4}, 26, {4}, &note26r2},
    {"Button26RefusedAfterSite1FirstTreatmentWithCold", {7}, 26, {7}, &note26r2},
    {"Button26RefusedAfterSite1AftercareWarmElectro", {13}, 26, {13}, &note26r3},
    // The mark kept when another kind replaced site 2's long-term aftercare
    // goes with a refusal of a new long-term press.
    {"Button26RefusalEmptiesAKeptMark", {26, 11, 10}, 26, {10}, &note26r1},
    {"Button27WithOlderSitesUntreated", {}, 27, {27}, nullptr, site3},
    {"Button27AfterSite1AftercareWarmElectro", {13}, 27, {13, 27}, nullptr, site3},
    {"Button27AfterBothLongTerms", {25, 26}, 27, {25, 26, 27}, nullptr, {true, true, true}},
    {"Button27RefusedAfterSite2PlainAftercare", {11}, 27, {11}, &note27r1},
    {"Button27RefusedAfterSite2FirstTreatment", {5}, 27, {5}, &note27r2},
    {"Button27RefusedAfterSite2FirstTreatmentWithCold", {8}, 27, {8}, &note27r2},
    {"Button27RefusedAfterSite1FirstTreatment", {4}, 27, {4}, &note27r3},
    {"Button27RefusedAfterSite1FirstTreatmentWithCold", {7}, 27, {7}, &note27r3},
    {"Button27RefusedAfterSite1PlainAftercare", {10}, 27, {10}, &note27r3},
    {"Button27RefusedAfterSite2AftercareWarmElectro", {14}, 27, {14}, &note27r4},
    {"Button27RefusedTwiceShowsTheLastNote", {14, 4}, 27, {4, 14}, &note27r4},
    {"Button27RefusedTwiceAfterPlainAftercares", {10, 11}, 27, {10, 11}, &note27r3},
};

TEST_P(SprainentryPressTest, LongTerm)
{
    run(GetParam());
}
INSTANTIATE_TEST_SUITE_P(LongTerm, SprainentryPressTest, ::testing::ValuesIn(longTermCases), pressCaseName);

// Every other treatment kind of the site replaces long-term aftercare and
// leaves the site's long-term mark as it was.
std::vector<PressCase> replacementCases()
{
    const int longTerm[] = {25, 26, 27};
    const int kinds[][4] = {{4, 7, 10, 13}, {5, 8, 11, 14}, {6, 9, 12, 15}};
    std::vector<PressCase> cases;
    for (int site = 0; site < 3; ++site)
        for (int kind : kinds[site]) {
            // Value-initialised to all false, so only the current site's mark is expected.
            std::array<bool, 3> mark{};
            mark[site] = true;
            cases.push_back({"Button" + std::to_string(kind) + "ReplacesButton" + std::to_string(longTerm[site]),
                             {longTerm[site]},
                             kind,
                             {kind},
                             nullptr,
                             mark});
        }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Replacements, SprainentryPressTest, ::testing::ValuesIn(replacementCases()), pressCaseName);

// Pressed twice: the three fees and the mark are emptied.
class SprainentryLongTermWithdrawTest : public SprainentryFeeTest, public ::testing::WithParamInterface<int> {};

TEST_P(SprainentryLongTermWithdrawTest, SecondPressEmptiesFeesAndMark)
{
    const int button = GetParam();
    press(button);
    // An ASSERT, because if the first press did not light only this button, the second press would
    // not be a withdrawal.
    ASSERT_EQ(limeIndicators(), std::set{button});
    press(button);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(limeIndicators(), std::set<int>{});
    expectFeesOf({});
    EXPECT_EQ(storedMarks(), marks({}));
    // After withdrawal the memo is back to the guide text, so no note is left showing.
    EXPECT_EQ(memo(), guideText);
}
INSTANTIATE_TEST_SUITE_P(Buttons, SprainentryLongTermWithdrawTest, ::testing::Values(25, 26, 27), buttonName);

// Paints indicator 26 sky blue, which is neither lit nor unlit, and snapshots the fee table before
// pressing 26. The press must leave the colour, the lit set {10}, the stored fees and the memo
// exactly as they were.
TEST_F(SprainentryFeeTest, LongTermPressWithAForeignColourDoesNothing)
{
    press(10);
    shape(26)->setBrushColor(widgets::clSkyBlue);
    const auto fee = stored(tables::schema::feeTableName);
    press(26);
    EXPECT_EQ(shape(26)->brushColor(), widgets::clSkyBlue);
    EXPECT_EQ(limeIndicators(), std::set{10});
    EXPECT_EQ(stored(tables::schema::feeTableName), fee);
    EXPECT_EQ(memo(), guideText);
}

// The amount is price times rate to whole yen, halves up, each fee on its own.
struct AmountCase {
    const char* price;
    const char* rate;
    const char* amount;
};
// Lets gtest print a case as "price at rate" in failure messages instead of raw bytes.
void PrintTo(const AmountCase& c, std::ostream* os)
{
    *os << c.price << " at " << c.rate;
}
class SprainentryLongTermAmountTest : public SprainentryFeeTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(SprainentryLongTermAmountTest, AftercareFee)
{
    const AmountCase& c = GetParam();
    // Only the first aftercare price and the rate are set, so the test checks the reduced
    // aftercare fee of site 1 alone.
    setPrices({{"後療料1", c.price}, {"長期逓減率", c.rate}});
    press(25);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(storedFee("後療料1"), u8(c.amount));
    EXPECT_EQ(storedMarks(), marks(site1));
}
// The product is rounded once: 704.9998 × 0.5 = 352.4999 gives 352, so the price is not rounded to
// 705 first, while 470 × 0.75 = 352.5 gives 353.
INSTANTIATE_TEST_SUITE_P(Rounding, SprainentryLongTermAmountTest,
                         ::testing::Values(AmountCase{"470", "0.75", "353"},     // 352.5
                                           AmountCase{"704.9998", "0.5", "352"}, // 352.4999
                                           AmountCase{"505", "0.7", "354"},      // 353.5
                                           AmountCase{"1", "0.4999", "0"},       // 0.4999
                                           AmountCase{"", "0.75", "0"},          // empty price: 0 yen, not empty
                                           AmountCase{"505", "", "0"},           // empty rate
                                           AmountCase{"505", "1", "505"}));

// An empty rate still completes the press: all three site-3 fees are stored as "0", and site 3 is
// marked.
TEST_F(SprainentryFeeTest, EmptyRateGivesZeroFeesAndStillMarksTheSite)
{
    setPrices({{"長期逓減率", ""}});
    press(27);
    for (const char* field : {"後療料3", "温罨法料3", "電療料3"})
        EXPECT_EQ(storedFee(field), QStringLiteral("0")) << field;
    EXPECT_EQ(storedMarks(), marks(site3));
}

// Unlike the empty-rate case, this hands the helper the rate's name. After presses 3 and 13, a
// press on 26 must leave everything unchanged.
TEST_F(SprainentryFeeTest, LongTermWithoutItsRateChangesNothing)
{
    expectPressChangesNothingWithout("長期逓減率", {3, 13}, 26);
}

} // namespace
