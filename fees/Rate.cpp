#include "fees/Rate.h"

#include "tables/Error.h"

namespace fees {

using tables::Currency;

// Products of two amounts need 128 bits before they are divided back; the
// division truncates toward zero, the way the fee rules are written.
using Wide = Currency::WideYen;

Currency copayment(Currency total, int tenths)
{
    return Currency::fromWideYen((Wide(total.units()) * tenths + 500000) / 1000000 * 10);
}

Currency reducedAt(Currency price, int percent)
{
    return Currency::fromWideYen((Wide(price.units()) * percent + 500000) / 1000000);
}

Currency longTerm(Currency price, Currency rate)
{
    return Currency::fromWideYen((Wide(price.units()) * rate.units() + 50000000) / 100000000);
}

const Rate& rateForOutcome(std::span<const Rate> rates, int outcome)
{
    for (const Rate& rate : rates) {
        if (outcome >= 0 && outcome < rate.outcomes)
            return rate;
        outcome -= rate.outcomes;
    }
    throw tables::Error(QStringLiteral("負担率の抽選結果が範囲外です。処理を中止しました。"));
}

} // namespace fees
