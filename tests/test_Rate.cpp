/*
 * Checks fees::Rate and the rounding functions on tables::Currency: how a rate table spreads its
 * outcomes over its rows, how a copayment is cut to ten yen, and how reduced and long-term prices
 * are rounded to the yen.
 */
#include "fees/Rate.h"

#include "tables/Error.h"

#include <gtest/gtest.h>

using fees::Rate;
using tables::Currency;

namespace {

// Each row is a text, a number of outcomes and a factor in tenths: 3 + 1 + 2 = 6 outcomes, so
// outcomes 0–2 give ２割, 3 gives ３割 and 4–5 give 100%.
constexpr Rate rates[] = {{"２割", 3, 2}, {"３割", 1, 3}, {"100%", 2, Rate::wholeTotal}};

TEST(Rate, OutcomesFallOnTheRowsInOrder)
{
    static_assert(fees::outcomesOf(rates) == 6);
    const char* expected[] = {"２割", "２割", "２割", "３割", "100%", "100%"};
    for (int outcome = 0; outcome < 6; ++outcome)
        EXPECT_STREQ(fees::rateForOutcome(rates, outcome).text, expected[outcome]) << outcome;
    EXPECT_THROW(fees::rateForOutcome(rates, 6), tables::Error);
    EXPECT_THROW(fees::rateForOutcome(rates, -1), tables::Error);
}

TEST(Rate, CopaymentIsTenthsToTenYenOrTheWholeTotal)
{
    const Currency total = Currency::fromText(QStringLiteral("1234.5"));
    // 1234.5 at two tenths is 246.9, rounded to 250; at three tenths it is 370.35, which becomes
    // 370.
    EXPECT_EQ(rates[0].copayment(total), Currency::fromYen(250));
    EXPECT_EQ(rates[1].copayment(total), Currency::fromYen(370));
    EXPECT_EQ(rates[2].copayment(total), total);
    EXPECT_EQ((Rate{"０割", 1, 0}.copayment(total)), Currency());
}

struct Rounding {
    double yen;
    int factor;
    std::int64_t expectedYen;
};

TEST(Rounding, CopaymentRoundsToTenYenHalfUp)
{
    // 1650 at three tenths is exactly 495 and goes up to 500; 16.6667 gives 5.00001, up to 10,
    // while 16.6666 gives 4.99998, down to 0, so all four decimals count.
    const Rounding cases[] = {
        {6970, 3, 2090}, {6970, 2, 1390}, {6970, 1, 700},   {1650, 3, 500},  {1640, 3, 490},
        {25, 2, 10},     {24, 2, 0},      {1234, 3, 370},   {1249, 3, 370},  {1250, 3, 380},
        {6900, 3, 2070}, {0, 3, 0},       {16.6667, 3, 10}, {16.6666, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yen << " at " << c.factor);
        const Currency total = Currency::fromText(QString::number(c.yen, 'f', 4));
        EXPECT_EQ(fees::copayment(total, c.factor), Currency::fromYen(c.expectedYen));
    }
}

TEST(Rounding, ReducedPriceRoundsToYenHalfUp)
{
    // Here the factor is a percentage: 35 at 70% is 24.5, up to 25; 303 at 70% is 212.1, down to
    // 212.
    const Rounding cases[] = {{35, 70, 25}, {5, 70, 4}, {1234, 80, 987}, {505, 80, 404}, {0, 80, 0}, {303, 70, 212}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yen << " at " << c.factor << "%");
        EXPECT_EQ(fees::reducedAt(Currency::fromYen(std::int64_t(c.yen)), c.factor), Currency::fromYen(c.expectedYen));
    }
}

TEST(Rounding, LongTermAmountIsExactBeforeTruncation)
{
    struct Case {
        const char* price;
        const char* rate;
        std::int64_t yen;
    };
    const Case cases[] = {
        {"470", "0.75", 353},   // 352.5 rounds up
        {"352.4999", "1", 352}, // 352.4999 rounds down
        {"505", "0.75", 379},   // 378.75
        {"33", "0.75", 25},     // 24.75
        {"75", "0", 0},
        {"0", "0.75", 0},
        {"922337203685477", "1", 922337203685477}, // the product needs more than 64 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " x " << c.rate);
        EXPECT_EQ(fees::longTerm(Currency::fromText(QString::fromUtf8(c.price)),
                                 Currency::fromText(QString::fromUtf8(c.rate))),
                  Currency::fromYen(c.yen));
    }
    // Ninety trillion yen times 100 cannot be held as a Currency.
    EXPECT_THROW(fees::longTerm(Currency::fromYen(900000000000000), Currency::fromYen(100)), tables::OverflowError);
}
} // namespace
