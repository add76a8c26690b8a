/*
 * Tests of the calculate button on the multisite window, run with a fixed clock and a scripted
 * draw so that every press forces a known rate and date. The fixture swaps both platform hooks in
 * its constructor and puts the previous ones back in its destructor. `calculate` sets the outcome
 * the next draw returns, clears `asked` and presses the button, so `asked` afterwards holds only
 * the outcome counts that press requested. Tests then compare the stored fee and extra-fee records
 * and the window's boxes with amounts worked out from the typed entries.
 */
#include "MultisiteFixture.h"

#include "platform/Clock.h"
#include "platform/RateDraw.h"

#include <QDate>
#include <array>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<const char*, const char*>>; // box name, typed text

// Which rate each of the 44 outcomes of the draw forces.
struct DrawRange {
    // Both bounds are inclusive, so a range of one outcome has first equal to last.
    int first, last;
    const char* rate;
};
// The ranges cover 0 to 43 with no gap or overlap: 30 + 1 + 1 + 10 + 2 = 44 outcomes. For example,
// draw 35 falls in 32..41 and forces "０割".
constexpr DrawRange drawRanges[] = {
    {0, 29, "２割"}, {30, 30, "３割"}, {31, 31, "１割"}, {32, 41, "０割"}, {42, 43, "100%"},
};

// Scans the ranges in order and returns the first whose bounds hold the draw.
QString rateOf(int draw)
{
    for (const DrawRange& range : drawRanges)
        if (draw >= range.first && draw <= range.last)
            return u8(range.rate);
    // An outcome outside 0..43, such as 44, gives an empty rate.
    return {};
}

class MultisiteCalculationTest : public MultisiteFixture {
protected:
    // A fixed date, so the stored 年月日, 年, 月 and 日 can be checked exactly.
    static inline const QDate today{2024, 6, 3};

    MultisiteCalculationTest()
    {
        previousClock = platform::setClock([] { return today; });
        // The lambda captures this, so it must not outlive the fixture. The destructor reinstalls
        // the previous draw before the fixture goes away.
        previousDraw = platform::setDraw([this](int outcomes) {
            asked.push_back(outcomes);
            return nextDraw;
        });
    }
    ~MultisiteCalculationTest() override
    {
        platform::setClock(previousClock);
        platform::setDraw(previousDraw);
    }

    void enter(const Entries& entries)
    {
        for (const auto& [name, text] : entries)
            type(name, text);
    }

    // Clearing `asked` before the press lets a test expect exactly one request from this press.
    void calculate(int draw)
    {
        nextDraw = draw;
        asked.clear();
        press("Button73");
    }

    // The visit of the worked example: fees typed into the record's boxes,
    // three initial treatments (site 4 shares the first field) and a fee
    // outside insurance.
    const Entries workedExample = {
        {"DBEdit4", "1500"}, {"DBEdit16", "2000"}, {"DBEdit10", "85"}, {"DBEdit11", "85"}, {"DBEdit24", "1000"},
        {"Edit1", "1000"},   {"Edit2", "800"},     {"Edit4", "500"},   {"Edit6", "300"},
    };

    int nextDraw = 0;
    std::vector<int> asked;

private:
    platform::Clock previousClock;
    platform::Draw previousDraw;
};

struct RateCase {
    int draw;
    const char* rate;
    const char* copayment;
    const char* counter;
};

// 6970 is the sum of every typed amount except Edit6's 300: 1500 + 2000 + 85 + 85 + 1000 + 1000 +
// 800 + 500. At ３割, 6970 × 0.3 = 2091 rounds to 2090, and the counter adds the 300 outside
// insurance to give 2390.
TEST_F(MultisiteCalculationTest, WorkedExampleAtEachRate)
{
    const RateCase cases[] = {
        {30, "３割", "2090", "2390"}, {0, "２割", "1390", "1690"},  {31, "１割", "700", "1000"},
        {32, "０割", "0", "300"},     {42, "100%", "6970", "7270"},
    };
    start();
    enter(workedExample);
    // Pressed again and again on one visit: every press recomputes from the
    // boxes and fields, never adding to the last result.
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate);
        calculate(c.draw);
        EXPECT_TRUE(errors.isEmpty()) << errorText().toStdString();
        // A single request for 44 outcomes per press; a second draw or a different count fails
        // here.
        EXPECT_EQ(asked, std::vector<int>{44});

        // 施療料1 is 1500 because site 4's 500 joins site 1's 1000.
        Record fee = stored();
        const Record expected = {
            {u8("負担率"), u8(c.rate)},
            {u8("施療料1"), u8("1500")},
            {u8("施療料2"), u8("800")},
            {u8("施療料3"), u8("0")},
            {u8("保険料金合計"), u8("6970")},
            {u8("一部負担金"), u8(c.copayment)},
            {u8("負傷部位数"), u8("3")},
            {u8("保険外料金"), u8("300")},
            {u8("窓口料金"), u8(c.counter)},
            {u8("料金"), u8(c.counter)},
            {u8("その他の保険加算料金"), u8("1000")},
            {u8("年月日"), u8("2024/06/03")},
            {u8("年"), u8("2024")},
            {u8("月"), u8("6")},
            {u8("日"), u8("3")},
            {u8("初検料"), u8("1500")},
            {u8("往療料"), u8("2000")},
        };
        for (const auto& [field, value] : expected)
            EXPECT_EQ(fee[field], value) << field.toStdString();
        // 金属副子 takes DBEdit24's 1000, while 夜間暴風難路 stays empty because nothing was typed for it.
        EXPECT_EQ(stored(tables::schema::extraFeeTableName),
                  (Record{{u8("金属副子"), u8("1000")}, {u8("夜間暴風難路"), {}}}));
        // After the press neither record may be left open for editing.
        EXPECT_FALSE(editing(&form->records().fee) || editing(&form->records().extraFee));

        EXPECT_EQ(box("DBEdit17")->text(), u8(c.rate));
        EXPECT_EQ(box("DBEdit26")->text(), u8("6970"));
        EXPECT_EQ(box("DBEdit40")->text(), u8(c.copayment));
        for (const auto& [name, text] : workedExample)
            EXPECT_EQ(box(name)->text(), u8(text)) << name;
    }
}

TEST_F(MultisiteCalculationTest, EachOfThe44OutcomesForcesItsRate)
{
    start();
    for (int draw = 0; draw < 44; ++draw) {
        calculate(draw);
        EXPECT_EQ(stored("負担率", tables::schema::feeTableName), rateOf(draw)) << draw;
    }
    EXPECT_TRUE(errors.isEmpty()) << errorText().toStdString();
}

struct CopaymentCase {
    const char* total;
    int draw;
    const char* copayment;
};

// Tenths of the total to 10 yen with an exact 5 rounding up; the whole total
// at "100%", decimals and all; the value 0, not an empty field, at "０割".
TEST_F(MultisiteCalculationTest, CopaymentIsRoundedToTenYen)
{
    // Worked cases: 1650 × 0.3 = 495 rounds up to 500; 1640 × 0.3 = 492 rounds down to 490; 25 ×
    // 0.2 = 5 becomes 10; 24 × 0.2 = 4.8 becomes 0; 1250 × 0.3 = 375 becomes 380.
    const CopaymentCase cases[] = {
        {"1650", 30, "500"},      {"1640", 30, "490"}, {"25", 0, "10"},   {"24", 0, "0"},
        {"1234.5", 42, "1234.5"}, {"1234.5", 32, "0"}, {"697", 31, "70"}, {"1250", 30, "380"},
    };
    start();
    for (const CopaymentCase& c : cases) {
        SCOPED_TRACE(c.total);
        type("Edit1", c.total);
        calculate(c.draw);
        const Record fee = stored();
        EXPECT_EQ(fee.at(u8("保険料金合計")), u8(c.total));
        EXPECT_EQ(fee.at(u8("一部負担金")), u8(c.copayment)) << fee.at(u8("負担率")).toStdString();
        // Nothing is typed into Edit6 here, so the counter amount equals the copayment.
        EXPECT_EQ(fee.at(u8("窓口料金")), u8(c.copayment));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorText().toStdString();
}

TEST_F(MultisiteCalculationTest, NothingEnteredGivesZerosAndEmptiesTheFeeOutsideInsurance)
{
    start();
    type("Edit6", "300");
    // The first calculation stores 300 outside insurance. The second must replace it with an empty
    // field rather than keep the earlier value.
    calculate(42);
    type("Edit6", "");
    calculate(42);
    EXPECT_TRUE(errors.isEmpty()) << errorText().toStdString();
    const Record fee = stored();
    for (const char* zero : {"施療料1", "施療料2", "施療料3", "保険料金合計", "一部負担金", "負傷部位数", "窓口料金",
                             "料金", "その他の保険加算料金"})
        EXPECT_EQ(fee.at(u8(zero)), u8("0")) << zero;
    EXPECT_EQ(fee.at(u8("保険外料金")), QString());
}

struct SiteCase {
    const char* what;
    std::array<const char*, 5> boxes;
    std::array<const char*, 3> aftercare; // typed into "後療料1".."後療料3"
    int sites;
    std::array<const char*, 3> treatments; // stored "施療料1".."施療料3"
};

// A site counts by its initial treatment or, for sites 1-3, by an aftercare
// fee above 0; sites 4 and 5 have their box only.
TEST_F(MultisiteCalculationTest, CountsTheInjuredSites)
{
    // "every box" shows how the five sites fold into three fields: 施療料1 = 1 + 4, 施療料2 = 2 + 5 and
    // 施療料3 = 3.
    const SiteCase cases[] = {
        {"site 4 alone", {"", "", "", "500", ""}, {"", "", ""}, 1, {"500", "0", "0"}},
        {"site 5 alone", {"", "", "", "", "200"}, {"", "", ""}, 1, {"0", "200", "0"}},
        {"aftercare only at site 2", {"", "", "", "", ""}, {"", "500", ""}, 1, {"0", "0", "0"}},
        {"zero aftercare at site 2", {"", "", "", "", ""}, {"", "0", ""}, 0, {"0", "0", "0"}},
        {"box and aftercare count once", {"100", "", "", "", ""}, {"505", "", ""}, 1, {"100", "0", "0"}},
        {"every box", {"1", "2", "3", "4", "5"}, {"", "", ""}, 5, {"5", "7", "3"}},
        {"site 5 empty, every aftercare", {"", "", "", "4", ""}, {"505", "505", "303"}, 4, {"4", "0", "0"}},
    };
    const char* aftercareBoxes[] = {"DBEdit29", "DBEdit30", "DBEdit31"};
    start();
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the site boxes first keeps a previous case's amounts from being counted again.
        press("Button1");
        for (int site = 1; site <= 5; ++site)
            type(siteBox(site), u8(c.boxes[site - 1]));
        for (int column = 0; column < 3; ++column)
            type(aftercareBoxes[column], c.aftercare[column]);
        // The rate does not matter for the site count, so the first outcome is used.
        calculate(0);
        const Record fee = stored();
        EXPECT_EQ(fee.at(u8("負傷部位数")), QString::number(c.sites));
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(fee.at(QStringLiteral("施療料%1").arg(column + 1)), u8(c.treatments[column])) << column + 1;
    }
    EXPECT_TRUE(errors.isEmpty()) << errorText().toStdString();
}

struct FailureCase {
    const char* what;
    Entries entries;
    int draw;
    const char* message; // a part of the error shown
};

// A calculation that cannot finish stores the drawn rate and nothing else,
// and leaves nothing behind that a later post of another button would store.
TEST_F(MultisiteCalculationTest, AFailedCalculationStoresOnlyTheRate)
{
    const char* huge = "900000000000000"; // yen; two of them leave the currency range
    const FailureCase cases[] = {
        {"letters at site 3", {{"Edit1", "2000"}, {"Edit3", "abc"}}, 42, "「abc」"},
        {"full-width digits at site 5", {{"Edit5", "１０"}}, 32, "「１０」"},
        {"a blank at site 1", {{"Edit1", " "}}, 0, "金額"},
        {"letters outside insurance", {{"Edit1", "2000"}, {"Edit6", "3OO"}}, 42, "「3OO」"},
        {"sites 1 and 4 beyond range", {{"Edit1", huge}, {"Edit4", huge}}, 42, "金額が大きすぎて"},
        {"insured total beyond range", {{"Edit1", huge}, {"Edit2", huge}}, 42, "金額が大きすぎて"},
        {"counter amount beyond range", {{"Edit1", huge}, {"Edit6", huge}}, 42, "金額が大きすぎて"},
    };
    start();
    enter(workedExample);
    // A successful calculation first, so each failure is judged against a stored state with real
    // totals.
    calculate(30);
    ASSERT_TRUE(errors.isEmpty()) << errorText().toStdString();
    const Record before = stored();
    const Record extraBefore = stored(tables::schema::extraFeeTableName);
    const char* boxes[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};
    QStringList boxesBefore;
    for (const char* name : boxes)
        boxesBefore << box(name)->text();

    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors are cleared per case so that the size check counts only this case's message.
        errors.clear();
        enter(c.entries);
        calculate(c.draw);

        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(u8(c.message))) << errors[0].toStdString();
        Record expected = before;
        // The only stored change a failure may make is the drawn rate.
        expected[u8("負担率")] = rateOf(c.draw);
        EXPECT_EQ(stored(), expected);
        EXPECT_FALSE(editing(&form->records().fee) || editing(&form->records().extraFee));
        // Posting through 編集終了 must not store anything the failed calculation left pending.
        press("Button77");
        EXPECT_EQ(stored(), expected) << "after 編集終了 posted both records";
        EXPECT_EQ(stored(tables::schema::extraFeeTableName), extraBefore);
        EXPECT_EQ(box("DBEdit17")->text(), rateOf(c.draw));
        EXPECT_EQ(box("DBEdit26")->text(), u8("6970"));

        // The boxes are put back so the next case starts from the worked example, not from this
        // case's bad entries.
        for (int i = 0; i < boxesBefore.size(); ++i)
            box(boxes[i])->setText(boxesBefore[i]);
    }
}

TEST_F(MultisiteCalculationTest, AFieldTheRecordLacksStopsTheCalculationBeforeItWritesATotal)
{
    // The fee table loses its 料金 column, so the calculation cannot find that field.
    db.sql(u8("ALTER TABLE \"料金\" DROP COLUMN \"料金\""));
    start();
    errors.clear();
    enter(workedExample);

    calculate(30);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u8("「料金」"))) << errors[0].toStdString();
    press("Button77");
    const Record fee = stored();
    // The drawn rate is still stored, while the totals stay empty because this fresh record was
    // never calculated before.
    EXPECT_EQ(fee.at(u8("負担率")), u8("３割"));
    for (const char* total : {"施療料1", "保険料金合計", "一部負担金", "負傷部位数", "年月日", "窓口料金"})
        EXPECT_EQ(fee.at(u8(total)), QString()) << total;
}

// The real generator, seeded once: the presses follow its sequence (nothing
// reseeds it per press), and the five rates come in their proportions of 44.
TEST_F(MultisiteCalculationTest, TheRealDrawForcesTheRatesInTheirProportions)
{
    // The scripted draw is removed so that presses use the real generator. The destructor still
    // reinstalls the previous hook.
    platform::setDraw({});
    constexpr std::uint64_t seed = 20240603;
    constexpr int presses = 1000;
    platform::seedDraw(seed);
    std::vector<QString> sequence;
    for (int i = 0; i < presses; ++i)
        sequence.push_back(rateOf(platform::drawUniform(44)));

    start();
    // Reseeding with the same seed before the presses lets them reproduce the sequence drawn
    // above, press for press.
    platform::seedDraw(seed);
    std::map<QString, int> counts;
    for (int i = 0; i < presses; ++i) {
        press("Button73");
        const QString rate = box("DBEdit17")->text();
        ASSERT_EQ(rate, sequence[i]) << "press " << i;
        ++counts[rate];
    }
    EXPECT_TRUE(errors.isEmpty()) << errorText().toStdString();

    double chiSquare = 0;
    for (const DrawRange& range : drawRanges) {
        // The expected count is the range's share of 44: for "２割", 1000 × 30 / 44 ≈ 681.8, and for
        // "３割", 1000 × 1 / 44 ≈ 22.7.
        const double expected = presses * (range.last - range.first + 1) / 44.0;
        const double seen = counts[u8(range.rate)];
        chiSquare += (seen - expected) * (seen - expected) / expected;
    }
    EXPECT_LT(chiSquare, 18.47) << "4 degrees of freedom, p = 0.001";
}

} // namespace
