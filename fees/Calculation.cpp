#include "fees/Calculation.h"

#include "tables/SchemaFields.h"
#include "tables/Table.h"

#include <numeric>
#include <type_traits>

namespace fees {

using tables::Currency;
using tables::schema::ExtraFeeField;
using tables::schema::FeeField;

namespace {

// The co-payment rate of a visit is forced at random: each rate has a number
// of one draw's equally likely outcomes, 44 in multisite, 53 in sprainentry.
constexpr Rate multisiteRates[] = {
    {"２割", 30, 2}, {"３割", 1, 3}, {"１割", 1, 1}, {"０割", 10, 0}, {"100%", 2, Rate::wholeTotal},
};
static_assert(outcomesOf(multisiteRates) == 44);
constexpr Rate sprainentryRates[] = {
    {"２割", 31, 2}, {"３割", 1, 3}, {"１割", 1, 1}, {"０割", 15, 0}, {"100%", 5, Rate::wholeTotal},
};
static_assert(outcomesOf(sprainentryRates) == 53);

Currency sum(const RecordValue& record, Record table, std::span<const char* const> fields)
{
    Currency total;
    for (const char* field : fields)
        total += record(table, field).value_or(Currency());
    return total;
}

// What both calculations end with: the insured total, the co-payment at the
// drawn rate and the counter amount with the fee outside insurance, the other
// surcharges, the site count and the date of the visit.
struct Bill {
    Currency insuredTotal;
    Currency otherSurcharges;
    Currency outsideInsurance;
    int sites;
};
void appendBill(std::vector<FieldWrite>& writes, const Bill& bill, const Rate& rate, QDate today)
{
    const Currency copayment = rate.copayment(bill.insuredTotal);
    const Currency counter = copayment + bill.outsideInsurance;
    writes.insert(writes.end(), {
                                    {Record::Fee, FeeField("その他の保険加算料金"), bill.otherSurcharges},
                                    {Record::Fee, FeeField("保険料金合計"), bill.insuredTotal},
                                    {Record::Fee, FeeField("負傷部位数"), bill.sites},
                                    {Record::Fee, FeeField("一部負担金"), copayment},
                                    {Record::Fee, FeeField("窓口料金"), counter},
                                    {Record::Fee, FeeField("料金"), counter},
                                    {Record::Fee, FeeField("年月日"), today},
                                    {Record::Fee, FeeField("年"), today.year()},
                                    {Record::Fee, FeeField("月"), today.month()},
                                    {Record::Fee, FeeField("日"), today.day()},
                                });
}

} // namespace

RecordValue recordValues(const Records& records)
{
    return [&records](Record record, const char* field) -> std::optional<Currency> {
        const tables::Field& f = records.of(record).fieldByName(field);
        if (f.isNull())
            return std::nullopt;
        return f.asCurrency();
    };
}

void writeAll(const Records& records, std::span<const FieldWrite> writes)
{
    std::vector<tables::Field*> targets;
    for (const FieldWrite& w : writes)
        targets.push_back(&records.of(w.record).fieldByName(w.field));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        tables::Field& field = *targets[i];
        std::visit(
            [&field](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, Currency>)
                    field.setAsCurrency(value);
                else if constexpr (std::is_same_v<V, int>)
                    field.setAsInteger(value);
                else if constexpr (std::is_same_v<V, QDate>)
                    field.setAsDate(value);
                else
                    field.setAsString(value);
            },
            writes[i].value);
    }
}

std::span<const Rate> rates(Window window)
{
    if (window == Window::Multisite)
        return multisiteRates;
    return sprainentryRates;
}

namespace multisite {

namespace {

constexpr std::array<const char*, 3> treatmentFields{FeeField("施療料1"), FeeField("施療料2"), FeeField("施療料3")};
// The insured fees of the fee record besides the initial treatments.
constexpr const char* visitFeeFields[] = {FeeField("初検料"), FeeField("再検料"), FeeField("初検時相談支援料"),
                                          FeeField("施術情報提供料")};
constexpr const char* travelFee = FeeField("往療料");
constexpr const char* aftercareFees[] = {FeeField("後療料1"), FeeField("温罨法料1"), FeeField("電療料1"),
                                         FeeField("後療料2"), FeeField("温罨法料2"), FeeField("電療料2"),
                                         FeeField("後療料3"), FeeField("温罨法料3"), FeeField("電療料3")};
constexpr const char* coldCompressFees[] = {FeeField("冷罨法料1"), FeeField("冷罨法料2"), FeeField("冷罨法料3")};
constexpr const char* extraFees[] = {ExtraFeeField("金属副子"), ExtraFeeField("夜間暴風難路")};

// The text of a box as an amount; an empty box is no amount.
Currency amountIn(const QString& text)
{
    return text.isEmpty() ? Currency() : Currency::fromText(text);
}

} // namespace

// Only sites 1-3 have an aftercare fee, which makes a site count without an
// initial treatment.
std::vector<FieldWrite> calculate(const CalculationInput& in)
{
    std::array<Currency, treatmentFields.size()> treatments{};
    int sites = 0;
    for (std::size_t i = 0; i < in.siteBoxes.size(); ++i) {
        const InjurySite& site = injurySites()[i];
        treatments[std::size_t(site.treatmentField - 1)] += amountIn(in.siteBoxes[i]);
        const char* aftercare = site.aftercareFields[0];
        if (!in.siteBoxes[i].isEmpty()
            || (aftercare && in.record(Record::Fee, aftercare).value_or(Currency()) > Currency()))
            ++sites;
    }
    const Currency outsideInsurance = amountIn(in.outsideInsurance);
    const Currency extra = sum(in.record, Record::ExtraFee, extraFees);
    const Currency insuredTotal =
        sum(in.record, Record::Fee, visitFeeFields) + extra + sum(in.record, Record::Fee, timeSurchargeFields)
        + in.record(Record::Fee, travelFee).value_or(Currency()) + sum(in.record, Record::Fee, aftercareFees)
        + std::accumulate(treatments.begin(), treatments.end(), Currency())
        + sum(in.record, Record::Fee, coldCompressFees);
    const Currency otherSurcharges = extra + sum(in.record, Record::Fee, timeSurchargeFields);
    std::vector<FieldWrite> writes{
        {Record::Fee, treatmentFields[0], treatments[0]},
        {Record::Fee, treatmentFields[1], treatments[1]},
        {Record::Fee, treatmentFields[2], treatments[2]},
        {Record::Fee, FeeField("保険外料金"), in.outsideInsurance},
    };
    appendBill(writes, {insuredTotal, otherSurcharges, outsideInsurance, sites}, in.rate, in.today);
    return writes;
}

} // namespace multisite

namespace sprainentry {

namespace {

// Insured fees summed before the surcharges, in this order.
constexpr const char* visitAndSiteFees[] = {
    FeeField("初検料"),    FeeField("初検時相談支援料"), FeeField("再検料"),    FeeField("施療料1"),
    FeeField("施療料2"),   FeeField("施療料3"),          FeeField("冷罨法料1"), FeeField("冷罨法料2"),
    FeeField("冷罨法料3"), FeeField("後療料1"),          FeeField("後療料2"),   FeeField("後療料3"),
    FeeField("温罨法料1"), FeeField("温罨法料2"),        FeeField("温罨法料3"), FeeField("電療料1"),
    FeeField("電療料2"),   FeeField("電療料3"),
};

} // namespace

// A site counts when its treatment fee, or else its aftercare fee, holds a
// value (0 included); compresses and electrotherapy alone do not make a site.
// The extra-fee record gets the night/storm surcharge when it follows the
// travel fee, so the surcharge counted in the totals is the one stored.
std::vector<FieldWrite> calculate(const CalculationInput& in)
{
    int sites = 0;
    for (const Site& site : sprainentry::sites())
        if (in.record(Record::Fee, site.fields[Treatment]) || in.record(Record::Fee, site.fields[Aftercare]))
            ++sites;
    const Currency outsideInsurance =
        Currency::fromText(in.outsideInsurance.isEmpty() ? QStringLiteral("0") : in.outsideInsurance);
    const Currency travel = in.record(Record::Fee, FeeField("往療料")).value_or(Currency());
    const Currency nightStorm =
        in.nightStormApplied ? travel : in.record(Record::ExtraFee, ExtraFeeField("夜間暴風難路")).value_or(Currency());
    const Currency otherSurcharges = nightStorm
                                     + in.record(Record::ExtraFee, ExtraFeeField("金属副子")).value_or(Currency())
                                     + sum(in.record, Record::Fee, timeSurchargeFields);
    const Currency insuredTotal = sum(in.record, Record::Fee, visitAndSiteFees) + travel
                                  + in.record(Record::Fee, FeeField("施術情報提供料")).value_or(Currency())
                                  + otherSurcharges;
    std::vector<FieldWrite> writes{{Record::Fee, FeeField("保険外料金"), outsideInsurance}};
    if (in.nightStormApplied)
        writes.push_back({Record::ExtraFee, ExtraFeeField("夜間暴風難路"), nightStorm});
    appendBill(writes, {insuredTotal, otherSurcharges, outsideInsurance, sites}, in.rate, in.today);
    return writes;
}

} // namespace sprainentry

} // namespace fees
