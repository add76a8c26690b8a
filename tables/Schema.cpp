/*
 * Maps field types to and from their SQL declared-type text and hands out the field lists of the
 * three tables. typeName writes the text that parseDeclaredType reads back, and the parser also
 * accepts any case and spaces.
 */
#include "tables/Schema.h"
#include "tables/SchemaFields.h"
#include "tables/TextScan.h"

#include <array>

namespace tables {

QString typeName(FieldType type, int size)
{
    switch (type) {
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Text: return QStringLiteral("VARCHAR(%1)").arg(size);
    case FieldType::Date: return QStringLiteral("DATE");
    }
    return {};
}

QString FieldDef::declaredType() const
{
    return typeName(type, size);
}

bool FieldDef::operator==(const FieldDef& o) const
{
    // Size takes part in equality only for Text, since other types do not use it.
    return qname() == o.qname() && type == o.type && (type != FieldType::Text || size == o.size);
}

bool parseDeclaredType(const QString& declared, FieldType& type, int& size)
{
    // Upper-casing and trimming let "varchar ( 20 )" parse like "VARCHAR(20)".
    const QString t = declared.trimmed().toUpper();
    size = 0;
    if (t == u"FLOAT")
        type = FieldType::Float;
    else if (t == u"CURRENCY")
        type = FieldType::Currency;
    else if (t == u"SMALLINT")
        type = FieldType::SmallInt;
    else if (t == u"DATE")
        type = FieldType::Date;
    else {
        // VARCHAR(n), n of one to four digits, spaces allowed around the parts.
        TextScan scan(t);
        if (!scan.take(u"VARCHAR"))
            return false;
        scan.skipSpace();
        if (!scan.take(u'('))
            return false;
        scan.skipSpace();
        const QStringView digits = scan.digits();
        scan.skipSpace();
        // At most four digits keeps toInt from overflowing. A closing bracket and nothing after it
        // are required.
        if (digits.isEmpty() || digits.size() > 4 || !scan.take(u')') || !scan.atEnd())
            return false;
        type = FieldType::Text;
        size = digits.toInt();
        // VARCHAR(0) is refused, since a text field needs at least one byte.
        if (size <= 0)
            return false;
    }
    return true;
}

namespace schema {
std::span<const FieldDef> feeFields()
{
    return feeDefs;
}
std::span<const FieldDef> extraFeeFields()
{
    return extraFeeDefs;
}
std::span<const FieldDef> priceListFields()
{
    return priceListDefs;
}

std::array<TableDef, 3> allTables()
{
    // The tables come in a fixed order: fee, extra fee, then price list.
    return {
        {{feeTableName, feeFields()}, {extraFeeTableName, extraFeeFields()}, {priceListTableName, priceListFields()}}};
}
} // namespace schema

} // namespace tables
