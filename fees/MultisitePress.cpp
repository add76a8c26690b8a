// multisite's fee buttons over the visit state and the three records. Every
// family is one routine over its descriptor row; a step that fails stops the
// press there, with the marks and fields changed so far kept as they stand.
#include "fees/Press.h"
#include "fees/Rate.h"

#include "tables/Currency.h"
#include "tables/Table.h"

#include <array>

namespace fees::multisite {

namespace {

using tables::Currency;
using tables::Table;

// The toggles of this window apply on white and remove on any other colour.
constexpr TogglePolicy policy{.withdrawOnlyWhenApplied = false, .emptyPrice = EmptyPrice::ChargesZero};
// The aftercare prices are copied as they stand, whatever the toggles charge.
constexpr EmptyPrice aftercarePrices = EmptyPrice::LeavesEmpty;

// The chosen one of a group is applied, then the rest of the group cleared.
void lightOnly(Visit& v, std::span<const int> group, std::size_t chosen)
{
    v.set(group[chosen], Mark::Applied);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (i != chosen)
            v.set(group[i], Mark::NotApplied);
}

// The fee field is looked up first: when both are missing, the error names it.
void copyPrice(EmptyPrice rule, Table& prices, const char* price, Table& fees, const char* fee)
{
    tables::Field& target = fees.fieldByName(fee);
    Price::read(rule, prices.fieldByName(price)).writeTo(target);
}

void reduce(Table& prices, Table& fees, const char* price, const char* fee, int percent)
{
    fees.fieldByName(fee).setAsCurrency(reducedAt(prices.fieldByName(price).asCurrency(), percent));
}

void editWithPrices(const Records& r)
{
    r.priceList.open();
    r.fee.open();
    r.fee.edit();
}

// Every field the press needs is looked up before anything changes, so a
// price list or fee table that lacks one fails the press as a whole instead
// of withdrawing the aftercare of a site whose box then stays unfilled.
void injury(int row, int site, Visit& v, const Records& r)
{
    const InjurySite& target = injurySites()[std::size_t(site - 1)];
    const bool hasAftercare = target.aftercareFields[0] != nullptr;
    const bool fillsBox = !(target.heldByReexamination && !v.notApplied(reexaminationIndicator));

    r.priceList.open();
    const tables::Field* price =
        fillsBox ? &r.priceList.fieldByName(injuryKinds()[std::size_t(row)].prices[std::size_t(site - 1)]) : nullptr;
    if (hasAftercare) {
        r.fee.open();
        std::array<tables::Field*, 3> aftercare{};
        for (std::size_t i = 0; i < aftercare.size(); ++i)
            aftercare[i] = &r.fee.fieldByName(target.aftercareFields[i]);
        v.setNotApplied(target.indicators);
        r.fee.edit();
        for (tables::Field* field : aftercare)
            field->clear();
        r.fee.post();
    }
    if (price)
        v.siteBoxes[std::size_t(site - 1)] = price->asString();
}

// Sprain and fracture aftercare replace long-term aftercare at a site, and
// with it the warm compress and electrotherapy it held at the reduced price.
void replaceLongTerm(const AftercareColumn& c, Visit& v, const Records& r)
{
    if (!v.applied(c.longTermShape))
        return;
    v.set(c.longTermShape, Mark::NotApplied);
    r.fee.clearFields(std::array<const char*, 2>{c.warm, c.electro});
}

// Cold compress cannot stand beside sprain or long-term aftercare: while one
// of them is applied the button only makes sure its own fee is gone.
void coldCompress(const AftercareColumn& c, Visit& v, const Records& r)
{
    if (v.notApplied(c.coldShape) && v.notApplied(c.sprainShape) && v.notApplied(c.longTermShape)) {
        v.set(c.coldShape, Mark::Applied);
        v.set(c.warmShape, Mark::NotApplied);
        editWithPrices(r);
        copyPrice(aftercarePrices, r.priceList, c.cold, r.fee, c.cold);
        r.fee.clearFields(std::array<const char*, 2>{c.warm, c.electro});
    } else {
        v.set(c.coldShape, Mark::NotApplied);
        editWithPrices(r);
        r.fee.fieldByName(c.cold).clear();
    }
    r.fee.post();
}

void warmCompress(const AftercareColumn& c, int site, Visit& v, const Records& r)
{
    if (pressOn(policy, v.mark(c.warmShape)) == Toggle::Apply) {
        v.set(c.warmShape, Mark::Applied);
        v.set(c.coldShape, Mark::NotApplied);
        editWithPrices(r);
        copyPrice(aftercarePrices, r.priceList, c.warm, r.fee, c.warm);
        copyPrice(aftercarePrices, r.priceList, c.electro, r.fee, c.electro);
        r.fee.fieldByName(c.cold).clear();
        v.siteBoxes[std::size_t(site - 1)].clear();
        // Long-term aftercare holds the warm compress at its reduced price.
        if (v.applied(c.longTermShape)) {
            r.fee.fieldByName(c.aftercare).clear();
            v.set(c.longTermShape, Mark::NotApplied);
        }
    } else {
        v.set(c.warmShape, Mark::NotApplied);
        editWithPrices(r);
        r.fee.clearFields(std::array<const char*, 2>{c.warm, c.electro});
    }
    r.fee.post();
}

void sprainAftercare(const AftercareColumn& c, int site, Visit& v, const Records& r)
{
    if (pressOn(policy, v.mark(c.sprainShape)) == Toggle::Apply) {
        v.set(c.sprainShape, Mark::Applied);
        editWithPrices(r);
        copyPrice(aftercarePrices, r.priceList, c.aftercare, r.fee, c.aftercare);
        v.set(c.coldShape, Mark::NotApplied);
        r.fee.fieldByName(c.cold).clear();
        replaceLongTerm(c, v, r);
        v.siteBoxes[std::size_t(site - 1)].clear();
    } else {
        v.set(c.sprainShape, Mark::NotApplied);
        r.fee.open();
        r.fee.edit();
        r.fee.fieldByName(c.aftercare).clear();
    }
    r.fee.post();
}

void longTermAftercare(const AftercareColumn& c, int site, Visit& v, const Records& r)
{
    if (pressOn(policy, v.mark(c.longTermShape)) == Toggle::Apply) {
        v.set(c.longTermShape, Mark::Applied);
        v.setNotApplied(std::array{c.warmShape, c.coldShape, c.sprainShape});
        editWithPrices(r);
        for (const char* name : {c.aftercare, c.warm, c.electro})
            reduce(r.priceList, r.fee, name, name, longTermPercent);
        r.fee.fieldByName(c.cold).clear();
        v.siteBoxes[std::size_t(site - 1)].clear();
    } else {
        v.set(c.longTermShape, Mark::NotApplied);
        editWithPrices(r);
        r.fee.clearFields(std::array<const char*, 3>{c.aftercare, c.warm, c.electro});
    }
    r.fee.post();
}

// No indicator of its own and no removal: every press writes the amount
// again. The cold compress may stay beside it.
void fractureAftercare(int family, const AftercareColumn& c, int site, Visit& v, const Records& r)
{
    const char* price = fractureAftercarePrices()[std::size_t(family)];
    v.set(c.sprainShape, Mark::NotApplied);
    editWithPrices(r);
    if (c.fracturePercent)
        reduce(r.priceList, r.fee, price, c.aftercare, c.fracturePercent);
    else
        copyPrice(aftercarePrices, r.priceList, price, r.fee, c.aftercare);
    replaceLongTerm(c, v, r);
    v.siteBoxes[std::size_t(site - 1)].clear();
    r.fee.post();
}

void visitFee(int row, Visit& v, const Records& r)
{
    const VisitFee& fee = visitFees()[std::size_t(row)];
    const bool apply = pressOn(policy, v.mark(fee.own)) == Toggle::Apply;
    const FeeBranch& branch = apply ? fee.apply : fee.remove;
    v.set(fee.own, apply ? Mark::Applied : Mark::NotApplied);
    v.setNotApplied(branch.whitened);
    bool extra = false;
    for (const FeeWrite& w : branch.writes)
        extra = extra || w.record == Record::ExtraFee;

    r.fee.open();
    r.priceList.open();
    if (extra)
        r.extraFee.open();
    r.fee.edit();
    if (extra)
        r.extraFee.edit();
    for (const FeeWrite& w : branch.writes) {
        Table& table = r.of(w.record);
        if (w.copy)
            copyPrice(policy.emptyPrice, r.priceList, w.field, table, w.field);
        else
            table.fieldByName(w.field).clear();
    }
    if (extra)
        r.extraFee.post();
    r.fee.post();
    if (branch.emptiesFirstSite)
        v.siteBoxes[0].clear();
}

constexpr const char* travelField = tables::schema::FeeField("往療料");
constexpr const char* nightStormField = tables::schema::ExtraFeeField("夜間暴風難路");
constexpr const char* splintField = tables::schema::ExtraFeeField("金属副子");

// Pressing another band switches to it; an applied night/storm surcharge
// equals the travel fee, so it follows the new band.
void travelBand(int band, Visit& v, const Records& r)
{
    const ToggleGroup& travel = travelGroup();
    const PricedToggle& chosen = travel.buttons[std::size_t(band)];
    const char* price = chosen.price;
    if (pressOn(policy, v.mark(chosen.indicator)) == Toggle::Apply) {
        light(v, travel.buttons, &chosen);
        r.priceList.open();
        r.fee.open();
        r.fee.edit();
        copyPrice(policy.emptyPrice, r.priceList, price, r.fee, travel.field);
        r.fee.clearFields(timeSurchargeFields);
        if (v.applied(nightStormShape)) {
            r.extraFee.open();
            r.extraFee.edit();
            copyPrice(policy.emptyPrice, r.priceList, price, r.extraFee, nightStormField);
            r.extraFee.post();
        }
        v.setNotApplied(timeSurchargeShapes);
        r.fee.post();
    } else {
        // The night/storm surcharge is the travel fee again and cannot outlive it.
        v.setNotApplied(std::array{chosen.indicator, nightStormShape});
        r.priceList.open();
        r.fee.open();
        r.extraFee.open();
        r.fee.edit();
        r.extraFee.edit();
        r.fee.fieldByName(travel.field).clear();
        r.extraFee.fieldByName(nightStormField).clear();
        r.extraFee.post();
        r.fee.post();
    }
}

// A time surcharge excludes the travel fee: applying one ends the travel fee
// and its night/storm surcharge, and with a travel fee present the press
// only makes sure its own surcharge is empty.
void timeSurcharge(int kind, Visit& v, const Records& r)
{
    if (!v.anyApplied(firstExaminationShapes))
        return;
    const char* own = timeSurchargeFields[std::size_t(kind)];
    if (v.notApplied(timeSurchargeShapes[std::size_t(kind)]) && r.fee.fieldByName(travelField).asString().isEmpty()) {
        lightOnly(v, timeSurchargeShapes, std::size_t(kind));
        light(v, travelGroup().buttons, nullptr);
        v.set(nightStormShape, Mark::NotApplied);
        r.priceList.open();
        r.fee.open();
        r.extraFee.open();
        r.fee.edit();
        r.extraFee.edit();
        copyPrice(policy.emptyPrice, r.priceList, own, r.fee, own);
        for (const char* other : timeSurchargeFields)
            if (other != own)
                r.fee.fieldByName(other).clear();
        r.fee.fieldByName(travelField).clear();
        r.extraFee.fieldByName(nightStormField).clear();
        r.fee.post();
        r.extraFee.post();
    } else {
        v.set(timeSurchargeShapes[std::size_t(kind)], Mark::NotApplied);
        r.priceList.open();
        r.fee.open();
        r.fee.edit();
        r.fee.fieldByName(own).clear();
        r.fee.post();
    }
}

// The surcharge is the travel fee as it stands when applied, copied as text;
// without a travel fee there is nothing to charge it on.
void nightStormSurcharge(Visit& v, const Records& r)
{
    if (!v.anyApplied(firstExaminationShapes))
        return;
    if (pressOn(policy, v.mark(nightStormShape)) == Toggle::Apply) {
        r.fee.open();
        r.extraFee.open();
        if (r.fee.fieldByName(travelField).asString().isEmpty())
            return;
        v.set(nightStormShape, Mark::Applied);
        r.extraFee.edit();
        r.extraFee.fieldByName(nightStormField).setAsString(r.fee.fieldByName(travelField).asString());
        r.extraFee.post();
    } else {
        v.set(nightStormShape, Mark::NotApplied);
        r.extraFee.edit();
        r.extraFee.fieldByName(nightStormField).clear();
        r.extraFee.post();
    }
}

// The three sizes share one field: at most one splint surcharge is held.
void metalSplint(int size, Visit& v, const Records& r)
{
    if (pressOn(policy, v.mark(metalSplintShapes[std::size_t(size)])) == Toggle::Apply) {
        lightOnly(v, metalSplintShapes, std::size_t(size));
        r.extraFee.open();
        r.priceList.open();
        r.extraFee.edit();
        copyPrice(policy.emptyPrice, r.priceList, metalSplintPrices[std::size_t(size)], r.extraFee, splintField);
    } else {
        v.set(metalSplintShapes[std::size_t(size)], Mark::NotApplied);
        r.extraFee.open();
        r.extraFee.edit();
        r.extraFee.fieldByName(splintField).clear();
    }
    r.extraFee.post();
}

void siteReset(int site, Visit& v, const Records& r)
{
    const bool hasFees = site <= int(siteResets().size());
    if (hasFees) {
        const SiteReset& reset = siteResets()[std::size_t(site - 1)];
        v.setNotApplied(reset.indicators);
        r.fee.open();
        r.fee.edit();
        r.fee.clearFields(tables::schema::plain(reset.feeFields));
    }
    v.siteBoxes[std::size_t(site - 1)].clear();
    if (hasFees)
        r.fee.post();
}

} // namespace

void press(const ButtonRow& row, Visit& v, const Records& r, PressResult&)
{
    const auto column = [&row]() -> const AftercareColumn& { return aftercareColumns()[std::size_t(row.site - 1)]; };
    switch (row.family) {
    case Family::Injury: injury(row.row, row.site, v, r); break;
    case Family::ColdCompress: coldCompress(column(), v, r); break;
    case Family::WarmCompress: warmCompress(column(), row.site, v, r); break;
    case Family::SprainAftercare: sprainAftercare(column(), row.site, v, r); break;
    case Family::LongTermAftercare: longTermAftercare(column(), row.site, v, r); break;
    case Family::FractureAftercare: fractureAftercare(row.row, column(), row.site, v, r); break;
    case Family::VisitFee: visitFee(row.row, v, r); break;
    case Family::TravelBand: travelBand(row.row, v, r); break;
    case Family::TimeSurcharge: timeSurcharge(row.row, v, r); break;
    case Family::NightStorm: nightStormSurcharge(v, r); break;
    case Family::MetalSplint: metalSplint(row.row, v, r); break;
    case Family::SiteReset: siteReset(row.site, v, r); break;
    default: break;
    }
}

} // namespace fees::multisite
