// The interpreter as plain values: marks in, one press on real tables with
// the shipped sample prices, then marks, stored fields and the note out.
#include "TempDatabase.h"
#include "fees/Press.h"

#include "tables/Schema.h"
#include "tables/Table.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

using fees::Mark;
using fees::Window;

struct PressCase {
    const char* name;
    Window window;
    std::map<int, Mark> marksIn; // every other indicator not applied
    QString box1In;              // multisite's site 1 box
    const char* button;
    std::set<int> appliedOut;
    std::map<int, Mark> othersOut;                // marks that are neither applied nor clear afterwards
    std::map<std::string, std::string> storedOut; // fee-table fields; "" for an empty field, `charged` untouched
    const char* note = nullptr;
    QString box1Out = {};
};

const char* const charged = "9999"; // no price in the sample list
const char* const noteRe = "参考　再検料で施療料1はありえない。";

const PressCase cases[] = {
    // Two-way: multisite withdraws on any mark but "not applied".
    {"MultisiteColdCompressApplies", Window::Multisite, {}, "", "Button57", {1}, {}, {{"冷罨法料1", "85"}}},
    {"MultisiteColdCompressHeldBySprainAftercare",
     Window::Multisite,
     {{26, Mark::Applied}},
     "",
     "Button57",
     {26},
     {},
     {{"冷罨法料1", ""}}},
    {"MultisiteUnreadableMarkWithdraws",
     Window::Multisite,
     {{23, Mark::Unknown}},
     "",
     "Button102",
     {},
     {},
     {{"初検料", ""}}},
    {"MultisiteFirstExaminationApplies",
     Window::Multisite,
     {{25, Mark::Applied}},
     "",
     "Button102",
     {23},
     {},
     {{"初検料", "1550"}, {"再検料", ""}}},
    // The site box is window state the press fills or leaves.
    {"MultisiteInjuryFillsItsBox", Window::Multisite, {}, "", "Button2", {}, {}, {}, nullptr, "760"},
    {"MultisiteReexaminationHoldsSite1",
     Window::Multisite,
     {{25, Mark::Applied}, {26, Mark::Applied}},
     "",
     "Button2",
     {25},
     {},
     {{"後療料1", ""}}},
    {"MultisiteWarmCompressEmptiesTheBox",
     Window::Multisite,
     {},
     "760",
     "Button96",
     {4},
     {},
     {{"温罨法料1", "75"}, {"電療料1", "33"}},
     nullptr,
     ""},
    // Three-way: sprainentry ignores a mark it cannot read.
    {"SprainentryTreatmentApplies", Window::Sprainentry, {}, "", "Button4", {4}, {}, {{"施療料1", "760"}}},
    {"SprainentryUnreadableMarkDoesNothing",
     Window::Sprainentry,
     {{4, Mark::Unknown}},
     "",
     "Button4",
     {},
     {{4, Mark::Unknown}},
     {{"施療料1", charged}}},
    {"SprainentryRefusalOnAReexamination",
     Window::Sprainentry,
     {{3, Mark::Applied}},
     "",
     "Button4",
     {3},
     {},
     {{"施療料1", ""}},
     noteRe},
    {"SprainentryDisplacementKeepsThePressedFee",
     Window::Sprainentry,
     {{4, Mark::Applied}},
     "",
     "Button3",
     {3},
     {},
     {{"再検料", "410"}, {"施療料1", ""}},
     noteRe},
    {"SprainentryLongTermAtTheRate",
     Window::Sprainentry,
     {},
     "",
     "Button25",
     {25},
     {},
     {{"後療料1", "379"}, {"温罨法料1", "56"}, {"電療料1", "25"}, {"一部位目", "1"}}},
    {"SprainentryHolidayRefusedOnAHouseCall",
     Window::Sprainentry,
     {{1, Mark::Applied}, {16, Mark::Applied}},
     "",
     "Button23",
     {1, 16},
     {},
     {{"休日加算", ""}},
     "往療料で休日加算できない。"},
    {"SprainentryTimeSurchargeNeedsAFirstVisit",
     Window::Sprainentry,
     {},
     "",
     "Button21",
     {},
     {},
     {{"時間外加算", charged}}},
};

class PressTest : public testing::TestWithParam<PressCase> {};

TEST_P(PressTest, MarksFieldsAndNote)
{
    const PressCase& c = GetParam();
    TempDatabase db;
    tables::Table fee(db.folder(), QString::fromUtf8(tables::schema::feeTableName));
    tables::Table extra(db.folder(), QString::fromUtf8(tables::schema::extraFeeTableName));
    tables::Table prices(db.folder(), QString::fromUtf8(tables::schema::priceListTableName));
    fee.setFieldDefs(tables::schema::feeFields());
    fee.open();
    extra.open();
    // An empty field proves a withdrawal only where there was a fee to take
    // back: every fee a case expects empty (or untouched) is charged first.
    fee.edit();
    for (const auto& [field, value] : c.storedOut)
        if (value.empty() || value == charged)
            fee.fieldByName(field.c_str()).setAsString(QString::fromUtf8(charged));
    fee.post();

    fees::Visit visit;
    for (const auto& [n, mark] : c.marksIn)
        visit.set(n, mark);
    visit.siteBoxes[0] = c.box1In;
    fees::PressResult result;
    const fees::ButtonRow* row = fees::findButton(c.window, c.button);
    ASSERT_NE(row, nullptr);
    if (c.window == Window::Multisite)
        fees::multisite::press(*row, visit, {fee, extra, prices}, result);
    else
        fees::sprainentry::press(*row, visit, {fee, extra, prices}, result);

    for (int n = 0; n < fees::Visit::indicatorCount; ++n) {
        const Mark expected = c.appliedOut.contains(n)  ? Mark::Applied
                              : c.othersOut.contains(n) ? c.othersOut.at(n)
                                                        : Mark::NotApplied;
        EXPECT_EQ(visit.mark(n), expected) << "Shape" << n;
    }
    tables::Table stored(db.folder(), QString::fromUtf8(tables::schema::feeTableName));
    stored.open();
    for (const auto& [field, value] : c.storedOut)
        EXPECT_EQ(stored.fieldByName(field.c_str()).asString().toStdString(), value) << field;
    EXPECT_EQ(result.note ? std::string(result.note) : std::string(), c.note ? std::string(c.note) : std::string());
    EXPECT_EQ(visit.siteBoxes[0], c.box1Out.isNull() ? c.box1In : c.box1Out);
    EXPECT_NE(fee.state(), tables::Table::State::Edit) << "left pending";
}

INSTANTIATE_TEST_SUITE_P(Cases, PressTest, testing::ValuesIn(cases), [](const auto& info) { return info.param.name; });

// What an empty price makes of a fee is the one way the windows price
// differently; a listed price is the same fee under either rule.
struct EmptyPriceCase {
    const char* name;
    fees::EmptyPrice rule;
    bool priceEmpty;
    const char* stored;
};

const EmptyPriceCase emptyPriceCases[] = {
    {"EmptyChargesZero", fees::EmptyPrice::ChargesZero, true, "0"},
    {"EmptyLeavesNoFee", fees::EmptyPrice::LeavesEmpty, true, ""},
    {"ListedAsAmount", fees::EmptyPrice::ChargesZero, false, "1550"},
    {"ListedAsText", fees::EmptyPrice::LeavesEmpty, false, "1550"},
};

class EmptyPriceTest : public testing::TestWithParam<EmptyPriceCase> {};

TEST_P(EmptyPriceTest, StoredFee)
{
    const EmptyPriceCase& c = GetParam();
    TempDatabase db;
    if (c.priceEmpty)
        db.sql(QStringLiteral("UPDATE \"%1\" SET \"初検料\" = NULL")
                   .arg(QString::fromUtf8(tables::schema::priceListTableName)));
    tables::Table fee(db.folder(), QString::fromUtf8(tables::schema::feeTableName));
    tables::Table prices(db.folder(), QString::fromUtf8(tables::schema::priceListTableName));
    prices.open();
    fee.open();
    fee.edit();
    fees::Price::read(c.rule, prices.fieldByName("初検料")).writeTo(fee.fieldByName("初検料"));
    fee.post();

    tables::Table stored(db.folder(), QString::fromUtf8(tables::schema::feeTableName));
    stored.open();
    EXPECT_EQ(stored.fieldByName("初検料").asString().toStdString(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Rules, EmptyPriceTest, testing::ValuesIn(emptyPriceCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
