#pragma once
// One press of a fee button: the interpreter of the descriptor tables. Given
// the visit state and the three records, a press changes the marks, writes
// and posts the fields its row names and, in sprainentry, may leave a note.
// A failing step throws (tables::Error) and leaves what was done before it.
#include "fees/Rules.h"
#include "fees/Visit.h"

namespace fees {

// How a toggle decides by its own mark. The two windows differ only here:
// multisite removes a fee on any mark but "not applied"; sprainentry removes
// only an applied fee and ignores a press on a mark it cannot read.
struct TogglePolicy {
    bool withdrawOnlyWhenApplied;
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

namespace multisite {
void press(const ButtonRow& row, Visit& visit, const Records& records, PressResult& result);
}
namespace sprainentry {
void press(const ButtonRow& row, Visit& visit, const Records& records, PressResult& result);
}

} // namespace fees
