/*
 * Drives the Button32 calculation on the window from SprainentryFixture and checks what it stores.
 * Each test fills the fee and extra-fee records with put, sets Edit1 and the indicator shape(28),
 * fixes the rate draw through nextDraw, presses the button and reads the stored fields back. The
 * draw picks the co-payment rate, and the tests cover every rate, ten-yen rounding, the count of
 * injured sites, the fee outside insurance, the night/storm surcharge, storage of both records and
 * the failure paths. The errors list gathers reported errors; most tests expect it to stay empty
 * unless provoking a failure is the point.
 */
#include "SprainentryFixture.h"

#include "tables/Database.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <utility>

namespace {

using Record = std::map<QString, QString>;

// Fields of `after` that differ from `before`, as "name: old -> new".
QStringList changes(const Record& before, const Record& after)
{
    QStringList out;
    // Walks the fields of `after` only; before.at throws std::out_of_range for a name missing from
    // `before`, so both records must come from the same table.
    for (const auto& [name, value] : after)
        if (before.at(name) != value)
            out << name + QStringLiteral(": ") + before.at(name) + QStringLiteral(" -> ") + value;
    return out;
}

class SprainentryCalculationTest : public SprainentryFixture {
protected:
    void SetUp() override
    {
        SprainentryFixture::SetUp();
        open();
        // Any error while opening fails the set-up, so a later non-empty errors list can only come
        // from what the test itself did.
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    // A visit: 初検料 1000, 施療料1 800, 冷罨法料1 100, 往療料 2000, 金属副子 1000,
    // the night/storm surcharge applied and 500 yen outside insurance.
    void enterWorkedExample()
    {
        // The fee fields total 3900; 金属副子 1000 plus the surcharge that the lime indicator copies
        // from 往療料 (2000) add 3000 more, for an insured total of 6900.
        put(&window->records().fee, {{"初検料", "1000"}, {"施療料1", "800"}, {"冷罨法料1", "100"}, {"往療料", "2000"}});
        put(&window->records().extraFee, {{"金属副子", "1000"}});
        shape(28)->setBrushColor(widgets::clLime);
        edit1()->setText(QStringLiteral("500"));
    }
};

// One draw, with the 負担率, 一部負担金 and 窓口料金 strings it must produce for the worked example.
struct RateCase {
    int draw;
    const char* rate;
    const char* copayment;
    const char* counter;
};

class SprainentryWorkedExampleTest : public SprainentryCalculationTest,
                                     public ::testing::WithParamInterface<RateCase> {};

TEST_P(SprainentryWorkedExampleTest, StoresTheBillAtTheDrawnRate)
{
    const RateCase& c = GetParam();
    enterWorkedExample();
    // Draws 0–30 give ２割, 31 gives ３割, 32 gives １割, 33–47 give ０割 and 48–52 give 100%, matching
    // the counts checked in MapsEachOfThe53OutcomesToItsRate.
    nextDraw = c.draw;
    click(QStringLiteral("Button32"));

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const Record fee = stored(tables::schema::feeTableName);
    // At ２割, for example, 6900 × 0.2 = 1380 co-payment; adding the 500 outside insurance gives
    // 1880 at the counter, stored in both 窓口料金 and 料金.
    const std::pair<const char*, QString> expected[] = {
        {"負担率", u8(c.rate)},
        {"負傷部位数", QStringLiteral("1")},
        {"保険外料金", QStringLiteral("500")},
        {"その他の保険加算料金", QStringLiteral("3000")},
        {"保険料金合計", QStringLiteral("6900")},
        {"一部負担金", u8(c.copayment)},
        {"窓口料金", u8(c.counter)},
        {"料金", u8(c.counter)},
        {"年月日", QStringLiteral("2024/06/03")},
        {"年", QStringLiteral("2024")},
        {"月", QStringLiteral("6")},
        {"日", QStringLiteral("3")},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(fee.at(u8(field)), value) << field;
    EXPECT_EQ(storedExtra("夜間暴風難路"), QStringLiteral("2000"));
    EXPECT_EQ(edit1()->text(), QStringLiteral("500"));
    // The box must show the same counter amount that was stored.
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("EditDBEdit18"))->text(), u8(c.counter));
}

// Each rate at both ends of its range of draws.
INSTANTIATE_TEST_SUITE_P(Rates, SprainentryWorkedExampleTest,
                         ::testing::Values(RateCase{0, "２割", "1380", "1880"}, RateCase{30, "２割", "1380", "1880"},
                                           RateCase{31, "３割", "2070", "2570"}, RateCase{32, "１割", "690", "1190"},
                                           RateCase{33, "０割", "0", "500"}, RateCase{47, "０割", "0", "500"},
                                           RateCase{48, "100%", "6900", "7400"}, RateCase{52, "100%", "6900", "7400"}),
                         [](const auto& info) { return "draw" + std::to_string(info.param.draw); });

TEST_F(SprainentryCalculationTest, RoundsTheCopaymentToTenYenWithHalvesUp)
{
    struct Case {
        const char* total;
        int draw;
        const char* copayment;
    };
    // The co-payment is the total times the rate, rounded to ten yen with halves up: 1249 × 0.3 =
    // 374.7 → 370, 1250 × 0.3 = 375 → 380 and 25 × 0.2 = 5 → 10. At 100% the total is stored
    // unrounded, so 1234.5 stays 1234.5.
    const Case cases[] = {
        {"1234", 31, "370"}, {"1249", 31, "370"}, {"1250", 31, "380"}, {"1245", 32, "120"},
        {"1250", 32, "130"}, {"24", 0, "0"},      {"25", 0, "10"},     {"1234.5", 48, "1234.5"},
    };
    for (const Case& c : cases) {
        put(&window->records().fee, {{"初検料", c.total}});
        nextDraw = c.draw;
        click(QStringLiteral("Button32"));
        EXPECT_EQ(storedFee("一部負担金"), u8(c.copayment)) << c.total << " draw " << c.draw;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SprainentryCalculationTest, CountsSitesByTreatmentOrAftercare)
{
    struct Case {
        std::vector<const char*> filled;
        const char* sites;
    };
    // A site counts when 施療料 or 後療料 of its number is filled. Both filled at 2 still make one site,
    // and 冷罨法料, 温罨法料 or 電療料 alone count nothing.
    const Case cases[] = {
        {{}, "0"},
        {{"冷罨法料2", "温罨法料2", "電療料2"}, "0"},
        {{"施療料1"}, "1"},
        {{"後療料3"}, "1"},
        {{"施療料2", "後療料2"}, "1"},
        {{"施療料1", "後療料2", "施療料3", "電療料1"}, "3"},
    };
    for (const Case& c : cases) {
        click(QStringLiteral("Button30"));
        window->records().fee.edit();
        // A "0" is enough, so the count depends on a field being filled, not on its amount.
        for (const char* field : c.filled)
            window->records().fee.fieldByName(u8(field)).setAsString(QStringLiteral("0"));
        window->records().fee.post();
        click(QStringLiteral("Button32"));
        EXPECT_EQ(storedFee("負傷部位数"), u8(c.sites)) << c.filled.size() << " fields";
    }
}

TEST_F(SprainentryCalculationTest, TakesTheFeeOutsideInsuranceFromEdit1)
{
    struct Case {
        const char* typed;
        const char* stored;
        const char* counter;
        const char* edit1After;
    };
    // 初検料 1000 at "０割": the counter amount is the fee outside insurance alone.
    const Case cases[] = {
        {"", "0", "0", ""},
        {"0", "0", "0", ""},
        {"0.00", "0", "0", ""},
        {"-250.5", "-250.5", "-250.5", "-250.5"},
        {"1234.5678", "1234.5678", "1234.5678", "1234.5678"},
    };
    put(&window->records().fee, {{"初検料", "1000"}});
    // Draw 40 falls in the ０割 range, so the co-payment is 0 and the counter amount equals the fee
    // outside insurance.
    nextDraw = 40;
    for (const Case& c : cases) {
        put(&window->records().fee, {{"保険外料金", "999"}}); // typed into its box: Edit1 wins
        edit1()->setText(u8(c.typed));
        click(QStringLiteral("Button32"));
        EXPECT_EQ(storedFee("保険外料金"), u8(c.stored)) << c.typed;
        EXPECT_EQ(storedFee("窓口料金"), u8(c.counter)) << c.typed;
        // A zero amount, whether written "", "0" or "0.00", is stored as 0 and empties Edit1; any
        // other amount keeps its sign and four decimals as typed.
        EXPECT_EQ(edit1()->text(), u8(c.edit1After)) << c.typed;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SprainentryCalculationTest, FeeOutsideInsuranceResetThenCalculateLeavesZeroAndEmptyBox)
{
    edit1()->setText(QStringLiteral("800"));
    // Pressing Button40 between typing and calculating discards the typed 800.
    click(QStringLiteral("Button40"));
    click(QStringLiteral("Button32"));
    EXPECT_EQ(storedFee("保険外料金"), QStringLiteral("0"));
    EXPECT_EQ(edit1()->text(), QString());
}

TEST_F(SprainentryCalculationTest, NightStormSurchargeFollowsTheTravelFeeOnlyWhileItsIndicatorIsLime)
{
    struct Case {
        QColor indicator;
        const char* travel; // empty: no travel fee
        const char* nightStormBefore;
        const char* nightStormAfter;
        const char* other;
        const char* total;
    };
    // 金属副子 100 and 深夜加算 10 are always there.
    const Case cases[] = {
        {widgets::clLime, "2000", "", "2000", "2110", "4110"},      {widgets::clLime, "", "1500", "0", "110", "110"},
        {widgets::clWhite, "2000", "1500", "1500", "1610", "3610"}, {widgets::clWhite, "", "", "<empty>", "110", "110"},
        {QColor(Qt::red), "2000", "700", "700", "810", "2810"},
    };
    for (const Case& c : cases) {
        click(QStringLiteral("Button30"));
        put(&window->records().fee, {{"往療料", c.travel}, {"深夜加算", "10"}});
        put(&window->records().extraFee, {{"金属副子", "100"}, {"夜間暴風難路", c.nightStormBefore}});
        // Only exact lime ties the surcharge to the travel fee. Lime with a 2000 travel fee stores
        // 2000 (other = 100 + 10 + 2000 = 2110, total 4110), lime without a travel fee stores 0,
        // and white or red keep the earlier value.
        shape(28)->setBrushColor(c.indicator);
        click(QStringLiteral("Button32"));
        EXPECT_EQ(storedExtra("夜間暴風難路"), u8(c.nightStormAfter)) << c.indicator.name().toStdString();
        EXPECT_EQ(storedFee("その他の保険加算料金"), u8(c.other)) << c.indicator.name().toStdString();
        EXPECT_EQ(storedFee("保険料金合計"), u8(c.total)) << c.indicator.name().toStdString();
    }
    EXPECT_TRUE(errors.isEmpty());
}

// The surcharge the calculation counts is stored with the totals, so the
// stored bill always adds up, whatever happens to the window afterwards.
TEST_F(SprainentryCalculationTest, StoresTheExtraFeeRecordWithTheTotals)
{
    enterWorkedExample();
    click(QStringLiteral("Button32"));
    // Both records leave edit mode during the press, so resetting the window afterwards is not
    // what writes them.
    EXPECT_EQ(window->records().extraFee.state(), tables::Table::State::Browse);
    EXPECT_EQ(window->records().fee.state(), tables::Table::State::Browse);
    window.reset(); // the process ends without another post
    EXPECT_EQ(storedExtra("夜間暴風難路"), QStringLiteral("2000"));
    EXPECT_EQ(storedFee("保険料金合計"), QStringLiteral("6900"));
}

// A fee record that cannot be read again once the rate is stored leaves both
// records closed: no press after it writes into a record the window holds
// only half of.
TEST_F(SprainentryCalculationTest, AFeeRecordThatCannotBeReadAgainLeavesBothRecordsClosed)
{
    const QString file = tables::Database::pathIn(dir.path());
    bool moved = false;
    // std::exchange makes the rename happen on the first call only; moving the database file aside
    // makes the re-read that follows fail.
    window->records().extraFee.addUpdater([&] { // runs in the extra-fee post just before the records are read again
        if (!std::exchange(moved, true))
            QFile::rename(file, file + QStringLiteral(".aside"));
    });
    click(QStringLiteral("Button32"));
    ASSERT_TRUE(moved);
    // That failure is reported exactly once, and both records end up closed rather than one being
    // left open.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(window->records().fee.isActive());
    EXPECT_FALSE(window->records().extraFee.isActive());
}

TEST_F(SprainentryCalculationTest, StoresValuesTypedIntoBothRecordsFirst)
{
    click(QStringLiteral("Button31"));
    type(QStringLiteral("EditDBEdit3"), QStringLiteral("1550"));
    type(QStringLiteral("DBEdit2"), QStringLiteral("300"));
    // The press posts what was typed into EditDBEdit3 and DBEdit2 before calculating, so the total
    // is 1550 + 300 = 1850.
    click(QStringLiteral("Button32"));
    EXPECT_EQ(storedFee("初検料"), QStringLiteral("1550"));
    EXPECT_EQ(storedExtra("金属副子"), QStringLiteral("300"));
    EXPECT_EQ(storedFee("保険料金合計"), QStringLiteral("1850"));
}

// Text in Edit1 that is no amount, and a bill outside the amount range, stop
// the calculation before it writes anything but the rate: the stored record
// and the boxes still show the previous bill.
TEST_F(SprainentryCalculationTest, BadInputStopsBeforeAnyFieldButTheRateIsWritten)
{
    struct Case {
        const char* edit1;
        int draw;
        const char* rate;
        const char* errorMentions;
    };
    // An empty errorMentions matches any error text, because every string contains the empty
    // string.
    const Case cases[] = {
        {"abc", 48, "100%", "abc"},
        {"12,000", 32, "１割", "12,000"},
        {"1..5", 48, "100%", "1..5"},
        {"922337203685477", 32, "１割", ""}, // plus a co-payment: past the largest amount
    };
    enterWorkedExample();
    click(QStringLiteral("Button32"));
    ASSERT_TRUE(errors.isEmpty());
    for (const Case& c : cases) {
        const Record feeBefore = stored(tables::schema::feeTableName);
        const QString counterBox = control<QLineEdit>(QStringLiteral("EditDBEdit18"))->text();
        // The lime indicator is still set, so a finished calculation would overwrite this 5;
        // finding it unchanged shows the stop came first.
        put(&window->records().extraFee, {{"夜間暴風難路", "5"}}); // the lime indicator would replace it
        nextDraw = c.draw;
        edit1()->setText(u8(c.edit1));
        errors.clear();
        click(QStringLiteral("Button32"));

        ASSERT_EQ(errors.size(), 1) << c.edit1;
        EXPECT_TRUE(errors.first().contains(u8(c.errorMentions))) << errors.first().toStdString();
        Record feeAfter = stored(tables::schema::feeTableName);
        EXPECT_EQ(feeAfter.at(u8("負担率")), u8(c.rate));
        // The rate is the one field allowed to change: once checked, it is copied back so
        // changes() must find no other difference.
        feeAfter[u8("負担率")] = feeBefore.at(u8("負担率"));
        EXPECT_EQ(changes(feeBefore, feeAfter), QStringList()) << c.edit1;
        EXPECT_EQ(window->records().fee.fieldByName(u8("窓口料金")).asString(), feeBefore.at(u8("窓口料金")));
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("EditDBEdit18"))->text(), counterBox);
        EXPECT_EQ(window->records().extraFee.fieldByName(u8("夜間暴風難路")).asString(), QStringLiteral("5"));
        EXPECT_EQ(edit1()->text(), u8(c.edit1));
    }
}

// Every one of the 53 outcomes maps to its rate: 31 "２割", 1 "３割", 1 "１割", 15 "０割", 5 "100%".
TEST_F(SprainentryCalculationTest, MapsEachOfThe53OutcomesToItsRate)
{
    std::map<QString, int> counts;
    // nextDraw doubles as the loop counter, so each press sees exactly one of the 53 draws.
    for (nextDraw = 0; nextDraw < 53; ++nextDraw) {
        click(QStringLiteral("Button32"));
        ++counts[window->records().fee.fieldByName(u8("負担率")).asString()];
    }
    const std::map<QString, int> expected{
        {u8("２割"), 31}, {u8("３割"), 1}, {u8("１割"), 1}, {u8("０割"), 15}, {u8("100%"), 5}};
    EXPECT_EQ(counts, expected);
}

// With the real generator (from a fixed seed) the rates come out in the
// proportions 31:1:1:15:5 of 53; each count within four standard deviations.
TEST_F(SprainentryCalculationTest, RealDrawGivesTheRatesInTheirProportions)
{
    // Clearing the draw override brings back the real generator, and the fixed seed keeps the
    // outcome repeatable.
    platform::setDraw({});
    platform::seedDraw(20240603);
    // 1060 = 20 × 53, so each unit of weight is worth 20 presses and the expected counts are 620,
    // 20, 20, 300 and 100.
    constexpr int presses = 1060;
    std::map<QString, int> counts;
    for (int i = 0; i < presses; ++i) {
        click(QStringLiteral("Button32"));
        ++counts[window->records().fee.fieldByName(u8("負担率")).asString()];
    }
    const std::pair<const char*, int> weights[] = {{"２割", 31}, {"３割", 1}, {"１割", 1}, {"０割", 15}, {"100%", 5}};
    for (const auto& [rate, weight] : weights) {
        const double p = weight / 53.0;
        const double mean = presses * p;
        // This is the binomial spread: for ３割, sd = √(1060 × 1/53 × 52/53) ≈ 4.4, so the count may
        // lie between about 2 and 38.
        const double sd = std::sqrt(presses * p * (1 - p));
        EXPECT_NEAR(counts[u8(rate)], mean, 4 * sd) << rate;
    }
    // counts[] above inserts any missing rate with 0, so this size check catches only rate strings
    // outside the five.
    EXPECT_EQ(counts.size(), 5u);
}

} // namespace
