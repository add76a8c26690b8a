/*
 * Finds a rate by subtracting each row's outcome count in turn: with counts 3 and 1, outcome 3
 * lands on the second row.
 */
#include "tables/Rate.h"
#include "tables/Error.h"

namespace tables {

const Rate& rateForOutcome(std::span<const Rate> rates, int outcome)
{
    for (const Rate& rate : rates) {
        if (outcome >= 0 && outcome < rate.outcomes)
            return rate;
        outcome -= rate.outcomes;
    }
    throw Error(QStringLiteral("負担率の抽選結果が範囲外です。処理を中止しました。"));
}

} // namespace tables
