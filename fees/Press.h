#pragma once
// One press of a fee button: the interpreter of the descriptor tables. Given
// the visit state and the three records, a press changes the marks, writes
// and posts the fields its row names and, in sprainentry, may leave a note.
// A failing step throws (tables::Error) and leaves what was done before it.
#include "fees/Rules.h"
#include "fees/Visit.h"

#include "tables/Currency.h"
#include "tables/Field.h"

#include <QString>
#include <algorithm>
#include <optional>

namespace fees {

// What an empty price makes of the fee it fills: multisite reads it as an
// amount and charges 0 yen; sprainentry copies the text, leaving no fee.
enum class EmptyPrice { ChargesZero, LeavesEmpty };

// How a toggle decides by its own mark and prices what it applies. The two
// windows differ only here: multisite removes a fee on any mark but "not
// applied"; sprainentry removes only an applied fee and ignores a press on a
// mark it cannot read.
struct TogglePolicy {
    bool withdrawOnlyWhenApplied;
    EmptyPrice emptyPrice;
};
enum class Toggle { Apply, Withdraw, Ignore };
constexpr Toggle pressOn(TogglePolicy policy, Mark mark)
{
    if (mark == Mark::NotApplied)
        return Toggle::Apply;
    if (mark == Mark::Applied || !policy.withdrawOnlyWhenApplied)
        return Toggle::Withdraw;
    return Toggle::Ignore;
}

// A fee as read from the price list, held until it is written so that the
// list can be read before anything changes: text (empty stays empty) or an
// amount (written as currency even when 0).
struct Price {
    QString text;
    std::optional<tables::Currency> amount;

    static Price read(EmptyPrice rule, tables::Field& listed)
    {
        if (rule == EmptyPrice::ChargesZero)
            return {{}, listed.asCurrency()};
        return {listed.asString(), {}};
    }

    void writeTo(tables::Field& field) const
    {
        if (amount)
            field.setAsCurrency(*amount);
        else
            field.setAsString(text);
    }
};

// Applies `chosen` and clears the rest of its group; no choice clears them all.
inline void light(Visit& v, std::span<const PricedToggle> group, const PricedToggle* chosen)
{
    for (const PricedToggle& b : group)
        v.set(b.indicator, &b == chosen ? Mark::Applied : Mark::NotApplied);
}

inline bool anyApplied(const Visit& v, std::span<const PricedToggle> group)
{
    return std::any_of(group.begin(), group.end(), [&v](const PricedToggle& b) { return v.applied(b.indicator); });
}

namespace multisite {
void press(const ButtonRow& row, Visit& visit, const Records& records, PressResult& result);
}
namespace sprainentry {
void press(const ButtonRow& row, Visit& visit, const Records& records, PressResult& result);
}

} // namespace fees
