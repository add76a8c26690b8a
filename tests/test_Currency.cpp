/*
 * Checks `tables::Currency`, an amount kept as a 64-bit count of units with four decimal places
 * (10000 units to the yen). It covers reading decimal text with rounding, refusing bad text,
 * writing the shortest decimal form back, and arithmetic that throws `OverflowError` instead of
 * wrapping, including narrowing a wide yen count.
 */
#include "tables/Currency.h"
#include "tables/Error.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using tables::Currency;

namespace {
// One parse case: the text and the unit count it must give.
struct Parse {
    const char* text;
    std::int64_t units;
};

TEST(Currency, ParsesDecimalText)
{
    // Digits past the fourth place round half to even, and the sign is applied to the rounded
    // size. For example, 1.23455 is 12345.5 units and becomes 12346; 1.23445 is 12344.5 and
    // becomes 12344. Any nonzero digit after the tie, as in 1.234450001, rounds up. The last two
    // cases are exactly the int64 limits.
    const Parse cases[] = {
        {"0", 0},
        {"1234", 12340000},
        {"-3.25", -32500},
        {"+7", 70000},
        {"1.", 10000},
        {".5", 5000},
        {" 12 ", 120000},
        {"0.0001", 1},
        {"1.23455", 12346},
        {"1.23445", 12344},
        {"1.234450001", 12345},
        {"-1.23455", -12346},
        {"0.00005", 0},
        {"0.00015", 2},
        {"0.000049999", 0},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Currency::fromText(QString::fromUtf8(c.text)).units(), c.units);
    }
}

// Rejected text must be quoted in the message, checked against its first 40 characters; the two
// cases just past the int64 limits must fail rather than clamp.
TEST(Currency, RefusesTextThatIsNotAnAmountQuotingIt)
{
    for (const char* text :
         {"", " ", "abc", "12a", "1,000", "1e3", "--1", "+-1", "1.2.3", ".", "-", "１２３", "12 34", "0x10",
          "922337203685477.5808", "-922337203685477.5809", "99999999999999999999999", "\u00A51000"}) {
        SCOPED_TRACE(text);
        try {
            Currency::fromText(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const tables::ConversionError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(text).left(40))) << e.what();
        }
    }
}

// Full-width digits look right on the screen: the message names the kind meant.
TEST(Currency, FullWidthDigitsAreAskedForAsHalfWidth)
{
    try {
        Currency::fromText(QStringLiteral("１２００"));
        ADD_FAILURE() << "accepted";
    } catch (const tables::ConversionError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("半角数字で"))) << e.what();
    }
}

// Output drops trailing zeros and a bare decimal point (12345000 gives 1234.5), and every output
// must parse back to the same units.
TEST(Currency, FormatsAsPlainDecimal)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {12340000, "1234"},
        {12345000, "1234.5"},
        {-32500, "-3.25"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& [units, text] : cases) {
        EXPECT_EQ(Currency::fromUnits(units).toText(), QString::fromUtf8(text));
        EXPECT_EQ(Currency::fromText(QString::fromUtf8(text)).units(), units) << "round trip of " << text;
    }
}

// 6970 yen minus 70 yen is 6900 yen, or 69000000 units. A yen count of INT64_MAX/1000 times 10000
// exceeds int64, so `fromYen` must throw. Adding max and min stays in range, at -1.
TEST(Currency, ArithmeticIsCheckedNeverWraps)
{
    const Currency max = Currency::fromUnits(INT64_MAX), min = Currency::fromUnits(INT64_MIN);
    const Currency one = Currency::fromUnits(1);
    EXPECT_EQ((Currency::fromYen(6970) - Currency::fromYen(70)).units(), 69000000);
    EXPECT_THROW(max + one, tables::OverflowError);
    EXPECT_THROW(min - one, tables::OverflowError);
    EXPECT_THROW(Currency::fromYen(INT64_MAX / 1000), tables::OverflowError);
    EXPECT_EQ((max + min).units(), -1);
}

// The rounding of a product of two amounts leaves a yen count up to 128 bits
// wide: one beyond the range must throw, not keep its low 64 bits.
TEST(Currency, AWideYenCountIsCheckedBeforeItIsNarrowed)
{
    // The largest whole-yen count whose units still fit in int64.
    const Currency::WideYen lastYen = INT64_MAX / Currency::scale;
    struct Case {
        Currency::WideYen yen;
        std::optional<std::int64_t> units; // none: OverflowError
    };
    const Case cases[] = {
        {0, 0},
        {-352, -3520000},
        {lastYen, lastYen * Currency::scale},
        {-lastYen, -lastYen * Currency::scale},
        {lastYen + 1, std::nullopt},
        {Currency::WideYen(1) << 64, std::nullopt},         // its low 64 bits are 0
        {(Currency::WideYen(1) << 64) + 352, std::nullopt}, // its low 64 bits are an amount in range
        {-(Currency::WideYen(1) << 70), std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace prints the high and low 64 bits separately to identify the case.
        SCOPED_TRACE(testing::Message() << std::int64_t(c.yen >> 64) << ":" << std::uint64_t(c.yen));
        if (c.units)
            EXPECT_EQ(Currency::fromWideYen(c.yen).units(), *c.units);
        else
            EXPECT_THROW(Currency::fromWideYen(c.yen), tables::OverflowError);
    }
}

} // namespace
