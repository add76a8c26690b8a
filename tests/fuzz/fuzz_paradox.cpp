// The Paradox importer on hostile files: it may refuse, never crash, hang or
// read out of bounds, and every value it accepts fits the storage contract:
// the field's own kind, in its range. An input
// is either a whole file or, starting with 'P', byte patches over a sound fee
// table written by pxlib, so short inputs reach deep into a real table.
#include "../ParadoxFixture.h"
#include "tables/Error.h"
#include "tables/Schema.h"
#include "tables/ShiftJis.h"
#include "tools/ParadoxImport.h"

#include <QByteArray>
#include <QDate>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray soundFeeTable()
{
    std::FILE* fp = std::tmpfile();
    if (!fp || !paradox::write(fp, paradox::columnsFor(tables::schema::feeFields()), 3))
        std::abort();
    QByteArray bytes(std::ftell(fp), '\0');
    std::rewind(fp);
    if (std::fread(bytes.data(), 1, size_t(bytes.size()), fp) != size_t(bytes.size()))
        std::abort();
    std::fclose(fp);
    return bytes;
}

// What the database may hold in a field of `def`'s type: an empty field, or
// a value of the field's own kind in its range.
bool fitsTheContract(const tables::Field::Value& v, const tables::FieldDef& def)
{
    using T = tables::FieldType;
    if (std::holds_alternative<std::monostate>(v))
        return true;
    switch (def.type) {
    case T::Currency: return std::holds_alternative<std::int64_t>(v); // whole ten-thousandths of a yen
    case T::SmallInt: {
        const auto* n = std::get_if<std::int64_t>(&v);
        return n && *n >= -32768 && *n <= 32767;
    }
    case T::Float: {
        const auto* x = std::get_if<double>(&v);
        return x && std::isfinite(*x);
    }
    case T::Date: {
        const auto* d = std::get_if<QDate>(&v);
        return d && d->isValid() && d->year() >= 1 && d->year() <= 9999;
    }
    case T::Text: {
        const auto* text = std::get_if<QString>(&v);
        const int bytes = text ? tables::sjis::byteCount(*text) : -1;
        return bytes >= 0 && bytes <= def.size;
    }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray sound = soundFeeTable();
    QByteArray file;
    if (size > 1 && data[0] == 'P') {
        file = sound;
        if (data[1] & 0x80) // truncate
            file.truncate(file.size() * (data[1] & 0x7f) / 128);
        for (size_t i = 2; i + 2 < size && !file.isEmpty(); i += 3)
            file[(data[i] | data[i + 1] << 8) % file.size()] = char(data[i + 2]);
    } else {
        file = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }

    std::FILE* fp = fmemopen(file.data(), size_t(file.size()), "rb");
    if (!fp)
        return 0;
    try {
        const auto table = tools::readParadoxTable(fp, QStringLiteral("料金.DB"), tables::schema::feeFields());
        for (const auto& def : tables::schema::feeFields())
            if (!fitsTheContract(table.record.at(def.qname()), def))
                std::abort();
    } catch (const tables::Error&) {
    }
    std::fclose(fp);
    return 0;
}
