#pragma once
// Both calculations as functions of their inputs: the box texts, the record
// values they read, the drawn rate and today, to the values they write. They
// throw (tables::Error) before yielding anything, so a caller that writes
// only what they return never leaves a half-computed record.
#include "fees/Catalog.h"
#include "fees/Rate.h"
#include "fees/Rules.h"
#include "fees/Visit.h"

#include "tables/Currency.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace fees {

// The co-payment rates a window's calculation draws from, with their weights.
std::span<const Rate> rates(Window window);

// A field's value as the record holds it: nullopt for an empty field. Reading
// a field the record lacks throws, naming it.
using RecordValue = std::function<std::optional<tables::Currency>(Record record, const char* field)>;

// One computed value for one field. A text value is stored as the operator
// typed it (the empty text empties the field).
struct FieldWrite {
    Record record;
    const char* field;
    using Value = std::variant<tables::Currency, int, QDate, QString>;
    Value value;
    bool operator==(const FieldWrite&) const = default;
};

// A record reader over the tables themselves.
RecordValue recordValues(const Records& records);
// Looks every target field up first, then writes them all: a record that lacks
// one of them fails before anything is written.
void writeAll(const Records& records, std::span<const FieldWrite> writes);

namespace multisite {
struct CalculationInput {
    std::array<QString, siteCount> siteBoxes;
    QString outsideInsurance; // Edit6
    RecordValue record;
    const Rate& rate;
    QDate today;
};
// Every write but the rate itself, which calculateVisit stores first on its own.
std::vector<FieldWrite> calculate(const CalculationInput& in);
} // namespace multisite

namespace sprainentry {
struct CalculationInput {
    QString outsideInsurance; // Edit1
    bool nightStormApplied;   // the surcharge's indicator: it then follows the travel fee
    RecordValue record;
    const Rate& rate;
    QDate today;
};
std::vector<FieldWrite> calculate(const CalculationInput& in);
} // namespace sprainentry

} // namespace fees
