#pragma once
// The fee rules' arithmetic: the co-payment rates the calculations draw, and
// the rounding of the co-payment, of a reduced price and of a long-term
// aftercare price, each with worked examples. Amounts are tables::Currency,
// exact; a result beyond its range throws OverflowError.
#include "tables/Currency.h"

#include <span>

namespace fees {

// Co-payment at `tenths` tenths of the total, to 10 yen, an exact 5 yen
// rounding up: ((T4 * tenths + 500000) div 1000000) * 10 yen, where T4 is
// the total in ten-thousandths and div truncates toward zero.
//   6970 yen at 3 tenths -> 2090 (209.6 -> 209);  1650 at 3 -> 500;
//   1640 at 3 -> 490;  25 at 2 -> 10;  24 at 2 -> 0;  1250 at 3 -> 380.
tables::Currency copayment(tables::Currency total, int tenths);

// A price at `percent` per cent, to whole yen with halves up (for the
// non-negative prices of a price list): (C * percent + 500000) div 1000000 yen.
//   35 yen at 70 -> 25 (24.5);  5 yen at 70 -> 4 (3.5 -> 4);  1234 at 80 -> 987 (987.2).
tables::Currency reducedAt(tables::Currency price, int percent);

// A price times a reduction rate, both in ten-thousandths, to whole yen
// with halves up: (p * r + 50000000) div 100000000 yen, the product exact.
//   470 yen at 0.75 -> 353 (352.5);  352.4999 yen at 1 -> 352.
tables::Currency longTerm(tables::Currency price, tables::Currency rate);

// A co-payment rate as the calculations draw it: the text stored in "負担率",
// how many of the draw's equally likely outcomes give it, and the share the
// patient pays.
struct Rate {
    const char* text;
    int outcomes;
    int tenths; // wholeTotal: "100%", the patient pays the total itself

    static constexpr int wholeTotal = -1;

    // The patient's share of an insured total: tenths of it to 10 yen (an
    // exact 5 yen rounding up), or the total unrounded at "100%".
    tables::Currency copayment(tables::Currency total) const
    {
        return tenths == wholeTotal ? total : fees::copayment(total, tenths);
    }
};

constexpr int outcomesOf(std::span<const Rate> rates)
{
    int n = 0;
    for (const Rate& r : rates)
        n += r.outcomes;
    return n;
}

// The rate an outcome 0 .. outcomesOf(rates) - 1 falls on, rows taken in order.
const Rate& rateForOutcome(std::span<const Rate> rates, int outcome);

} // namespace fees
