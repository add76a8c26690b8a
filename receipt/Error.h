#pragma once
#include "platform/OperatorError.h"

namespace receipt {

// Why no receipt can be made: no clinic details, a record not calculated,
// figures that do not belong to one calculation, a file that cannot be
// written. The message tells the operator what to do.
class Error : public platform::OperatorError {
public:
    using OperatorError::OperatorError;
};

} // namespace receipt
