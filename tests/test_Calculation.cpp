// Both calculations as plain values: box texts, record values, rate and
// today in; the field writes out, or an error before any of them.
#include "fees/Calculation.h"

#include "tables/Error.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using fees::FieldWrite;
using fees::Record;
using tables::Currency;

const QDate today{2024, 6, 3};
const fees::Rate threeTenths{"３割", 1, 3};
const fees::Rate wholeTotal{"100%", 1, fees::Rate::wholeTotal};

Currency yen(std::int64_t n)
{
    return Currency::fromYen(n);
}

// A record as a map of its non-empty fields; every other field of the schema
// reads as empty, and a field outside it fails as the table would.
struct Values {
    std::map<std::string, Currency> fee, extra;

    fees::RecordValue reader() const
    {
        return [this](Record record, const char* field) -> std::optional<Currency> {
            const auto& values = record == Record::Fee ? fee : extra;
            if (std::string(field) == "missing")
                throw tables::Error(QStringLiteral("no field"));
            const auto it = values.find(field);
            return it == values.end() ? std::nullopt : std::optional(it->second);
        };
    }
};

std::map<std::string, FieldWrite::Value> byField(const std::vector<FieldWrite>& writes)
{
    std::map<std::string, FieldWrite::Value> out;
    for (const FieldWrite& w : writes)
        out[std::string(w.record == Record::Fee ? "" : "extra:") + w.field] = w.value;
    return out;
}

struct MultisiteCase {
    const char* name;
    std::array<QString, 5> boxes;
    QString outside;
    Values values;
    std::map<std::string, FieldWrite::Value> expected; // a subset of the writes
};

const MultisiteCase multisiteCases[] = {
    // Sites 4 and 5 fold into the first two treatment fields; a site counts by
    // its box or by a positive aftercare fee.
    {"FoldsSitesAndCountsAftercare",
     {"760", "", "", "500", ""},
     "100",
     {{{"後療料2", yen(505)}}, {}},
     {{"施療料1", yen(1260)},
      {"施療料2", yen(0)},
      {"負傷部位数", 3},
      {"保険料金合計", yen(1765)},
      {"一部負担金", yen(530)},
      {"窓口料金", yen(630)},
      {"料金", yen(630)},
      {"保険外料金", QStringLiteral("100")}}},
    // The extra fees count in the total and with the time surcharges in the other surcharges.
    {"ExtraFeesAndSurcharges",
     {},
     "",
     {{{"初検料", yen(1550)}, {"休日加算", yen(1000)}, {"冷罨法料3", yen(85)}}, {{"金属副子", yen(1000)}}},
     {{"保険料金合計", yen(3635)},
      {"その他の保険加算料金", yen(2000)},
      {"負傷部位数", 0},
      {"保険外料金", QString()},
      {"年月日", today},
      {"年", 2024},
      {"月", 6},
      {"日", 3}}},
    // A zero aftercare makes no site.
    {"ZeroAftercareIsNoSite", {}, "", {{{"後療料1", yen(0)}}, {}}, {{"負傷部位数", 0}}},
};

class MultisiteCalculationTest : public testing::TestWithParam<MultisiteCase> {};

TEST_P(MultisiteCalculationTest, Writes)
{
    const MultisiteCase& c = GetParam();
    const auto writes =
        byField(fees::multisite::calculate({c.boxes, c.outside, c.values.reader(), threeTenths, today}));
    for (const auto& [field, value] : c.expected) {
        ASSERT_TRUE(writes.contains(field)) << field;
        EXPECT_TRUE(writes.at(field) == value) << field;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MultisiteCalculationTest, testing::ValuesIn(multisiteCases),
                         [](const auto& info) { return info.param.name; });

// Text that is no amount, in a site box or the outside-insurance box, and a
// total beyond the currency range stop the calculation before any write.
TEST(MultisiteCalculation, FailsBeforeWriting)
{
    const Values none;
    EXPECT_THROW(fees::multisite::calculate({{"abc"}, "", none.reader(), threeTenths, today}), tables::ConversionError);
    EXPECT_THROW(fees::multisite::calculate({{}, "1,000", none.reader(), threeTenths, today}), tables::ConversionError);
    const Values huge{{{"初検料", Currency::fromUnits(INT64_MAX)}, {"再検料", yen(1)}}, {}};
    EXPECT_THROW(fees::multisite::calculate({{}, "", huge.reader(), threeTenths, today}), tables::OverflowError);
}

struct SprainentryCase {
    const char* name;
    QString outside;
    bool nightStorm;
    Values values;
    std::map<std::string, FieldWrite::Value> expected;
    bool writesNightStorm;
};

const SprainentryCase sprainentryCases[] = {
    // A treatment or aftercare that holds 0 still makes a site.
    {"ZeroFeesMakeSites",
     "",
     false,
     {{{"施療料1", yen(0)}, {"後療料2", yen(0)}, {"温罨法料3", yen(75)}}, {}},
     {{"負傷部位数", 2}, {"保険料金合計", yen(75)}, {"保険外料金", yen(0)}, {"一部負担金", yen(75)}},
     false},
    // An applied night/storm surcharge is the travel fee, whatever the record held.
    {"NightStormFollowsTravel",
     "300",
     true,
     {{{"往療料", yen(2300)}, {"時間外加算", yen(540)}}, {{"夜間暴風難路", yen(10)}, {"金属副子", yen(1000)}}},
     {{"extra:夜間暴風難路", yen(2300)},
      {"その他の保険加算料金", yen(3840)},
      {"保険料金合計", yen(6140)},
      {"窓口料金", yen(6440)},
      {"保険外料金", yen(300)}},
     true},
    {"StoredNightStormCounts",
     "",
     false,
     {{{"往療料", yen(2300)}}, {{"夜間暴風難路", yen(10)}}},
     {{"その他の保険加算料金", yen(10)}, {"保険料金合計", yen(2310)}},
     false},
};

class SprainentryCalculationTest : public testing::TestWithParam<SprainentryCase> {};

TEST_P(SprainentryCalculationTest, Writes)
{
    const SprainentryCase& c = GetParam();
    const auto writes =
        byField(fees::sprainentry::calculate({c.outside, c.nightStorm, c.values.reader(), wholeTotal, today}));
    EXPECT_EQ(writes.contains("extra:夜間暴風難路"), c.writesNightStorm);
    for (const auto& [field, value] : c.expected) {
        ASSERT_TRUE(writes.contains(field)) << field;
        EXPECT_TRUE(writes.at(field) == value) << field;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SprainentryCalculationTest, testing::ValuesIn(sprainentryCases),
                         [](const auto& info) { return info.param.name; });

TEST(SprainentryCalculation, FailsBeforeWriting)
{
    const Values none;
    EXPECT_THROW(fees::sprainentry::calculate({"1,000", false, none.reader(), wholeTotal, today}),
                 tables::ConversionError);
}

TEST(Rates, EachWindowDrawsItsOwnWeights)
{
    EXPECT_EQ(fees::outcomesOf(fees::rates(fees::Window::Multisite)), 44);
    EXPECT_EQ(fees::outcomesOf(fees::rates(fees::Window::Sprainentry)), 53);
}

} // namespace
