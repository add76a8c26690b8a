#pragma once
#include "tables/Field.h"
#include "tables/Schema.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdio>
#include <map>
#include <span>

namespace tools {

// A working record by field name, each value in its storage-contract form
// (amounts as ten-thousandths, small integers as int64, dates, UTF-8 text,
// floats); a field left out or holding std::monostate is empty (NULL).
using FieldValues = std::map<QString, tables::Field::Value>;

// The working record of one table of an earlier installation.
struct ImportedTable {
    QString file;        // the file's name as found, for messages
    FieldValues record;  // every contract field, empty ones as monostate
    QStringList skipped; // fields of the file that the contract does not know
};

// Reads the first record of the Paradox table open read-only in `fp` and
// converts it field by field into `defs`. `file` names the table in every
// message. Throws tables::ConversionError naming the file, the field and the
// record for anything that is not a sound table of these fields: a header
// that does not hold together, a truncated file, an encrypted table, a
// missing field or one of an unexpected type, text that code page 932 cannot
// decode or that does not fit, a value out of range.
ImportedTable readParadoxTable(std::FILE* fp, const QString& file, std::span<const tables::FieldDef> defs);

struct Installation {
    ImportedTable fee, extraFee, priceList;
    // Each table's import, in the order of tables::schema::allTables().
    static constexpr std::array<ImportedTable Installation::*, 3> ofTable{&Installation::fee, &Installation::extraFee,
                                                                          &Installation::priceList};
};

// Finds the three tables in `folder` (any case of name and extension, the
// name in UTF-8 or Shift_JIS) and reads them; throws as above, or for a
// table that is missing or found twice.
Installation readInstallation(const QString& folder);

} // namespace tools
