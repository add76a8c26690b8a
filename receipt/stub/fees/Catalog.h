// Provisional stand-in for the engine's catalog header, until the engine's
// own is merged: the same declarations, so the receipt code does not change.
#pragma once
#include <span>

namespace fees {

struct InsuredFee {
    const char* table;
    const char* field;
    const char* name;
};
std::span<const InsuredFee> insuredFees();

} // namespace fees
