#pragma once
#include "platform/OperatorError.h"

namespace tables {

// Every failure of the table layer is one of these.
class Error : public platform::OperatorError {
public:
    using OperatorError::OperatorError;
};

// Text that a field (or the currency type) cannot take: not a number, out of
// range, too long for its field, or a character Shift_JIS cannot hold.
class ConversionError : public Error {
public:
    using Error::Error;
};

// Checked arithmetic left the currency range.
class OverflowError : public Error {
public:
    using Error::Error;
};

// The database could not do what was asked: missing folder, table or field,
// busy past the timeout, read-only, full, not a database.
class DatabaseError : public Error {
public:
    using Error::Error;
};

} // namespace tables
