// sprainentry's fee buttons over the visit state and the three records, with
// the onset-order checks that hold the sites against their order of onset.
#include "fees/Press.h"
#include "fees/Rate.h"

#include "tables/Currency.h"
#include "tables/Table.h"

#include <algorithm>
#include <array>
#include <functional>

namespace fees::sprainentry {

namespace {

using tables::Currency;
using tables::Table;

// Every price is copied as text unless a rate reduces it, so an empty price
// leaves its fee empty instead of charging 0 yen.
constexpr TogglePolicy policy{.withdrawOnlyWhenApplied = true, .emptyPrice = EmptyPrice::LeavesEmpty};

constexpr const char* travelField = tables::schema::FeeField("往療料");
constexpr const char* nightStormField = tables::schema::ExtraFeeField("夜間暴風難路");

void toggle(int indicator, const Visit& v, const std::function<void()>& apply, const std::function<void()>& withdraw)
{
    switch (pressOn(policy, v.mark(indicator))) {
    case Toggle::Apply: apply(); break;
    case Toggle::Withdraw: withdraw(); break;
    case Toggle::Ignore: break;
    }
}

void runOnsetChecks(int button, Visit& v, const Records& r, PressResult& result, const std::function<void()>& refuse)
{
    for (const OnsetRule& row : onsetRules()) {
        if (row.button != button)
            continue;
        const bool fires =
            std::any_of(row.ifAnyLime.begin(), row.ifAnyLime.end(), [&v](int n) { return n != 0 && v.applied(n); });
        if (!fires)
            continue;
        if (row.action == Action::Refusal) {
            refuse();
        } else {
            for (int n : row.whiten)
                if (n != 0)
                    v.set(n, Mark::NotApplied);
            for (const char* field : row.empty)
                if (field)
                    r.fee.fieldByName(field).clear();
        }
        if (row.note)
            result.note = row.note;
    }
}

// The time surcharges and the night/storm surcharge belong to a first visit
// only; a visit that stops being one loses them.
void withdrawFirstVisitSurcharges(Visit& v, const Records& r)
{
    r.extraFee.open();
    r.extraFee.edit();
    for (int n : firstVisitSurchargeShapes)
        v.set(n, Mark::NotApplied);
    r.fee.clearFields(timeSurchargeFields);
    r.extraFee.fieldByName(nightStormField).clear();
}

void visitFee(int row, Visit& v, const Records& r, PressResult& result)
{
    const VisitFee& fee = visitFees()[std::size_t(row)];
    const int button = fee.indicator;
    // Switching between the two first-visit fees keeps the surcharges; only
    // applying the re-examination or withdrawing a first visit drops them.
    bool surchargesWithdrawn = false;
    const auto takeBack = [&] {
        r.fee.open();
        r.fee.edit();
        if (fee.firstVisit) {
            withdrawFirstVisitSurcharges(v, r);
            surchargesWithdrawn = true;
        }
        v.set(button, Mark::NotApplied);
        for (const char* field : fee.emptiedOnWithdraw)
            if (field)
                r.fee.fieldByName(field).clear();
    };
    const auto apply = [&] {
        // Prices first: a price list that cannot be read changes nothing.
        r.priceList.open();
        std::array<Price, 2> prices;
        for (std::size_t i = 0; i < prices.size(); ++i)
            if (fee.copied[i])
                prices[i] = Price::read(policy.emptyPrice, r.priceList.fieldByName(fee.copied[i]));
        r.fee.open();
        r.fee.edit();
        if (!fee.firstVisit) {
            withdrawFirstVisitSurcharges(v, r);
            surchargesWithdrawn = true;
        }
        for (const VisitFee& other : visitFees())
            v.set(other.indicator, other.indicator == button ? Mark::Applied : Mark::NotApplied);
        r.fee.clearFields(visitFields);
        for (std::size_t i = 0; i < prices.size(); ++i)
            if (fee.copied[i])
                prices[i].writeTo(r.fee.fieldByName(fee.copied[i]));
        runOnsetChecks(button, v, r, result, takeBack);
    };
    const auto post = [&] {
        r.fee.post();
        if (surchargesWithdrawn)
            r.extraFee.post();
    };
    toggle(
        button, v,
        [&] {
            apply();
            post();
        },
        [&] {
            takeBack();
            post();
        });
}

// A fee as the price list gives it, or a long-term amount (an empty price or
// rate counts as 0).
std::array<Price, RoleCount> readPrices(Table& base, const Site& site, const Kind& kind)
{
    base.open();
    const Currency rate = kind.longTerm ? base.fieldByName(longTermRate).asCurrency() : Currency();
    std::array<Price, RoleCount> prices;
    for (int ro = 0; ro < RoleCount; ++ro) {
        if (!(kind.fills & role(Role(ro))))
            continue;
        tables::Field& listed = base.fieldByName(site.fields[std::size_t(ro)]);
        prices[std::size_t(ro)] =
            kind.longTerm ? Price{{}, longTerm(listed.asCurrency(), rate)} : Price::read(policy.emptyPrice, listed);
    }
    return prices;
}

void treatment(int siteNumber, int kindIndex, Visit& v, const Records& r, PressResult& result)
{
    const Site& site = sites()[std::size_t(siteNumber - 1)];
    const Kind& kind = kinds()[std::size_t(kindIndex)];
    const int button = site.kindIndicators[std::size_t(kindIndex)];
    // Withdrawing, and a refusal, empty only what this kind filled.
    const auto takeBack = [&] {
        r.fee.open();
        r.fee.edit();
        v.set(button, Mark::NotApplied);
        for (int ro = 0; ro < RoleCount; ++ro)
            if (kind.fills & role(Role(ro)))
                r.fee.fieldByName(site.fields[std::size_t(ro)]).clear();
        if (kind.longTerm)
            r.fee.fieldByName(site.longTermMark).clear();
    };
    const auto apply = [&] {
        // Prices first: a price list that cannot be read changes nothing.
        const std::array<Price, RoleCount> prices = readPrices(r.priceList, site, kind);
        r.fee.open();
        r.fee.edit();
        for (int n : site.kindIndicators)
            v.set(n, n == button ? Mark::Applied : Mark::NotApplied);
        for (int ro = 0; ro < RoleCount; ++ro) {
            tables::Field& field = r.fee.fieldByName(site.fields[std::size_t(ro)]);
            if (kind.fills & role(Role(ro)))
                prices[std::size_t(ro)].writeTo(field);
            else
                field.clear();
        }
        // Another kind replacing long-term aftercare leaves the mark: the site
        // stays a long-term case until its own button or the reset says otherwise.
        if (kind.longTerm)
            r.fee.fieldByName(site.longTermMark).setAsInteger(1);
        runOnsetChecks(button, v, r, result, takeBack);
    };
    toggle(
        button, v,
        [&] {
            apply();
            r.fee.post();
        },
        [&] {
            takeBack();
            r.fee.post();
        });
}

Price readPrice(const Records& r, const char* name)
{
    r.priceList.open();
    return Price::read(policy.emptyPrice, r.priceList.fieldByName(name));
}

// Writes one field (an empty text empties it) and stores the record.
void store(Table& table, const char* name, const Price& value)
{
    table.open();
    table.edit();
    value.writeTo(table.fieldByName(name));
    table.post();
}

void store(Table& table, const char* name, const QString& text)
{
    store(table, name, Price{text, {}});
}

// At most one time surcharge is charged: applying one empties all three first.
void emptyTimeSurcharges(Table& fees)
{
    for (const PricedToggle& surcharge : timeSurcharges())
        fees.fieldByName(surcharge.price).clear();
}

// The shared toggle of a priced group. The price is read before anything
// changes, so a price list without the field stops the press with nothing done.
Toggle choose(const ToggleGroup& group, int row, Visit& v, const Records& r)
{
    const PricedToggle& button = group.buttons[std::size_t(row)];
    const Toggle press = pressOn(policy, v.mark(button.indicator));
    if (press == Toggle::Apply) {
        const Price fee = readPrice(r, button.price);
        light(v, group.buttons, &button);
        store(r.of(group.record), group.field, fee);
    } else if (press == Toggle::Withdraw) {
        v.set(button.indicator, Mark::NotApplied);
        store(r.of(group.record), group.field, QString());
    }
    return press;
}

// A house call excludes the time surcharges, and the night/storm surcharge is
// a share of the travel fee: it follows a change of band and goes with the fee.
void travelBand(int row, Visit& v, const Records& r)
{
    const bool nightStormFollows = v.applied(nightStormShape);
    const bool timeSurcharged = anyApplied(v, timeSurcharges());
    switch (choose(travelGroup(), row, v, r)) {
    case Toggle::Apply:
        if (nightStormFollows)
            store(r.extraFee, nightStormField, r.fee.fieldByName(travelField).asString());
        if (timeSurcharged) {
            r.fee.edit();
            emptyTimeSurcharges(r.fee);
            r.fee.post();
            light(v, timeSurcharges(), nullptr);
        }
        break;
    case Toggle::Withdraw:
        store(r.extraFee, nightStormField, QString());
        v.set(nightStormShape, Mark::NotApplied);
        break;
    case Toggle::Ignore: break;
    }
}

// A time surcharge pressed during a house call is refused: the travel fee
// entered first stands. The house call is tested once, over all five bands,
// before anything changes, so a refused press takes its fee back exactly once.
void timeSurcharge(int row, Visit& v, const Records& r, PressResult& result)
{
    if (!v.anyApplied(firstVisitShapes))
        return;
    const PricedToggle& surcharge = timeSurcharges()[std::size_t(row)];
    switch (pressOn(policy, v.mark(surcharge.indicator))) {
    case Toggle::Apply: {
        const bool refused = anyApplied(v, travelGroup().buttons);
        const Price fee = refused ? Price{} : readPrice(r, surcharge.price);
        light(v, timeSurcharges(), refused ? nullptr : &surcharge);
        if (refused && surcharge.refusalNote)
            result.note = surcharge.refusalNote;
        r.fee.open();
        r.fee.edit();
        emptyTimeSurcharges(r.fee);
        fee.writeTo(r.fee.fieldByName(surcharge.price)); // stays empty when refused
        r.fee.post();
        break;
    }
    case Toggle::Withdraw:
        v.set(surcharge.indicator, Mark::NotApplied);
        store(r.fee, surcharge.price, QString());
        break;
    case Toggle::Ignore: break;
    }
}

// Without a travel band there is no house call to add the surcharge to, and
// the press does nothing; one test over all five bands decides it.
void nightStormSurcharge(Visit& v, const Records& r)
{
    if (!v.anyApplied(firstVisitShapes))
        return;
    switch (pressOn(policy, v.mark(nightStormShape))) {
    case Toggle::Apply:
        if (!anyApplied(v, travelGroup().buttons))
            return;
        v.set(nightStormShape, Mark::Applied);
        r.fee.open();
        store(r.extraFee, nightStormField, r.fee.fieldByName(travelField).asString());
        break;
    case Toggle::Withdraw:
        v.set(nightStormShape, Mark::NotApplied);
        store(r.extraFee, nightStormField, QString());
        break;
    case Toggle::Ignore: break;
    }
}

} // namespace

void press(const ButtonRow& row, Visit& v, const Records& r, PressResult& result)
{
    switch (row.family) {
    case Family::VisitFee: visitFee(row.row, v, r, result); break;
    case Family::Treatment:
    case Family::LongTermAftercare: treatment(row.site, row.row, v, r, result); break;
    case Family::TravelBand: travelBand(row.row, v, r); break;
    case Family::TimeSurcharge: timeSurcharge(row.row, v, r, result); break;
    case Family::InformationFee: choose(informationGroup(), 0, v, r); break;
    case Family::NightStorm: nightStormSurcharge(v, r); break;
    // Changing the size replaces the amount.
    case Family::MetalSplint: choose(splintGroup(), row.row, v, r); break;
    default: break;
    }
}

} // namespace fees::sprainentry
