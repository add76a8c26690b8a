#include "fees/Commands.h"
#include "fees/Calculation.h"

#include "tables/SchemaFields.h"
#include "tables/Table.h"

#include <algorithm>
#include <string_view>

namespace fees {

using tables::schema::FeeField;

namespace {

constexpr Record fee = Record::Fee;
constexpr Record extra = Record::ExtraFee;

constexpr FieldOf multisiteFullReset[] = {
    {fee, "初検料"},
    {fee, "再検料"},
    {fee, "初検時相談支援料"},
    {fee, "施術情報提供料"},
    {extra, "金属副子"},
    {extra, "夜間暴風難路"},
    {fee, "休日加算"},
    {fee, "時間外加算"},
    {fee, "深夜加算"},
    {fee, "往療料"},
    {fee, "後療料1"},
    {fee, "温罨法料1"},
    {fee, "電療料1"},
    {fee, "後療料2"},
    {fee, "温罨法料2"},
    {fee, "電療料2"},
    {fee, "後療料3"},
    {fee, "温罨法料3"},
    {fee, "電療料3"},
    {fee, "施療料1"},
    {fee, "施療料2"},
    {fee, "施療料3"},
    {fee, "冷罨法料1"},
    {fee, "冷罨法料2"},
    {fee, "冷罨法料3"},
    {fee, "負傷部位数"},
    {fee, "年月日"},
    {fee, "保険料金合計"},
    {fee, "一部負担金"},
    {fee, "保険外料金"},
    {fee, "窓口料金"},
    {fee, "その他の保険加算料金"},
    {fee, "年"},
    {fee, "月"},
    {fee, "日"},
    {fee, "料金"},
};

// The fee record first: sprainentry posts it before it opens the extra-fee record.
constexpr FieldOf sprainentryFullReset[] = {
    {fee, "料金"},
    {fee, "初検料"},
    {fee, "初検時相談支援料"},
    {fee, "再検料"},
    {fee, "施療料1"},
    {fee, "施療料2"},
    {fee, "施療料3"},
    {fee, "冷罨法料1"},
    {fee, "冷罨法料2"},
    {fee, "冷罨法料3"},
    {fee, "後療料1"},
    {fee, "後療料2"},
    {fee, "後療料3"},
    {fee, "温罨法料1"},
    {fee, "温罨法料2"},
    {fee, "温罨法料3"},
    {fee, "電療料1"},
    {fee, "電療料2"},
    {fee, "電療料3"},
    {fee, "往療料"},
    {fee, "時間外加算"},
    {fee, "深夜加算"},
    {fee, "休日加算"},
    {fee, "施術情報提供料"},
    {fee, "その他の保険加算料金"},
    {fee, "保険料金合計"},
    {fee, "一部負担金"},
    {fee, "保険外料金"},
    {fee, "窓口料金"},
    {fee, "負傷部位数"},
    {fee, "年"},
    {fee, "月"},
    {fee, "日"},
    {fee, "年月日"},
    {fee, "一部位目"},
    {fee, "ニ部位目"},
    {fee, "三部位目"},
    {extra, "夜間暴風難路"},
    {extra, "金属副子"},
};

// The common head of both calculations: the rate is drawn from the window's
// weights and stored on its own, before anything else can fail.
const Rate& drawAndStoreRate(Window window, tables::Table& feeTable, const Draw& draw)
{
    const std::span<const Rate> weights = rates(window);
    const Rate& rate = rateForOutcome(weights, draw(outcomesOf(weights)));
    feeTable.open();
    feeTable.edit();
    feeTable.fieldByName(FeeField("負担率")).setAsString(QString::fromUtf8(rate.text));
    feeTable.post();
    return rate;
}

// The common tail: every value computed, written and stored, fee record first.
void writeAndPost(const Records& records, std::span<const FieldWrite> writes)
{
    writeAll(records, writes);
    records.fee.post();
    records.extraFee.post();
}

} // namespace

std::span<const FieldOf> fullResetFields(Window window)
{
    if (window == Window::Multisite)
        return multisiteFullReset;
    return sprainentryFullReset;
}

void emptyFullReset(Window window, const Records& records, std::optional<Record> only)
{
    for (const FieldOf& field : fullResetFields(window))
        if (!only || field.record == *only)
            records.of(field.record).fieldByName(field.name).clear();
}

namespace multisite {

void calculateVisit(const Visit& visit, const QString& outsideInsurance, const Records& records, const Draw& draw,
                    QDate today)
{
    const Rate& rate = drawAndStoreRate(Window::Multisite, records.fee, draw);
    records.extraFee.open();
    const std::vector<FieldWrite> writes =
        calculate({visit.siteBoxes, outsideInsurance, recordValues(records), rate, today});
    records.fee.edit();
    records.extraFee.edit();
    writeAndPost(records, writes);
}

} // namespace multisite

namespace sprainentry {

Calculated calculateVisit(const Visit& visit, const QString& outsideInsurance, const Records& records, const Draw& draw,
                          QDate today)
{
    const Rate& rate = drawAndStoreRate(Window::Sprainentry, records.fee, draw);
    // Stores what was typed into the extra-fee boxes before the records are read afresh.
    records.extraFee.open();
    records.extraFee.edit();
    records.extraFee.post();
    // Both records are read afresh as stored; a fee record that cannot be opened
    // again leaves both closed. Reopening, not closing and opening, lets the
    // boxes go straight from the old record to the stored one instead of
    // blanking and refilling (and repainting) every box of the extra-fee record.
    try {
        records.fee.reopen();
    } catch (...) {
        records.extraFee.close();
        throw;
    }
    records.extraFee.reopen();
    records.fee.edit();
    records.extraFee.edit();

    const std::vector<FieldWrite> writes =
        calculate({outsideInsurance, visit.applied(nightStormShape), recordValues(records), rate, today});
    // The surcharge counted in the totals is stored with them, not left pending.
    writeAndPost(records, writes);
    const auto outside = std::find_if(writes.begin(), writes.end(), [](const FieldWrite& w) {
        return std::string_view(w.field) == static_cast<const char*>(FeeField("保険外料金"));
    });
    return {std::get<tables::Currency>(outside->value) == tables::Currency()};
}

void zeroOutsideInsurance(const Records& records)
{
    records.fee.open();
    records.fee.edit();
    records.fee.fieldByName(FeeField("保険外料金")).setAsCurrency(tables::Currency());
    records.fee.post();
}

} // namespace sprainentry

} // namespace fees
