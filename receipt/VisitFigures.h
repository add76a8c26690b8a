#pragma once
#include "tables/Currency.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace tables {
class Table;
}

namespace receipt {

// One insured fee as the statement lists it.
struct FeeLine {
    QString name;
    tables::Currency amount;
};

// The figures of one calculated visit, as stored.
struct VisitFigures {
    QDate date;
    QString patientId;
    QString kanaName;
    QString name;
    std::vector<FeeLine> fees; // the insured fees that hold an amount, in statement order
    tables::Currency total;    // "保険料金合計"
    QString rate;              // "負担率", the rate text itself
    tables::Currency copayment;
    tables::Currency outside; // fee outside insurance
    tables::Currency counter; // received at the counter
};

// The open record table of that name (tables::schema's table names).
using RecordTables = std::function<tables::Table&(const char* tableName)>;

// The two record tables by name; another name throws receipt::Error.
RecordTables recordTables(tables::Table& fee, tables::Table& extraFee);

// Reads the working records. A record without date or insured total, or
// whose figures are not those of one calculation (fees changed since, a rate
// drawn by a calculation that then failed), throws receipt::Error: a receipt
// must add up.
VisitFigures readFigures(const RecordTables& tables);

// Amounts as the receipt prints them: the stored value to the last stored
// decimal, grouped by thousands, in yen: "12,340円", "1,234.5円", "-300円".
QString yen(tables::Currency amount);

} // namespace receipt
