// The Paradox importer on hostile files: it may refuse, never crash, hang or
// read out of bounds, and what it accepts fits the storage contract. An input
// is either a whole file or, starting with 'P', byte patches over a sound fee
// table written by pxlib, so short inputs reach deep into a real table.
#include "../ParadoxFixture.h"
#include "tables/Error.h"
#include "tables/Schema.h"
#include "tables/ShiftJis.h"
#include "tools/ParadoxImport.h"

#include <QByteArray>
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
        for (const auto& def : tables::schema::feeFields()) {
            const auto& v = table.record.at(def.qname());
            if (const auto* text = std::get_if<QString>(&v)) {
                const int bytes = tables::sjis::byteCount(*text);
                if (def.type != tables::FieldType::Text || bytes < 0 || bytes > def.size)
                    std::abort();
            }
        }
    } catch (const tables::Error&) {
    }
    std::fclose(fp);
    return 0;
}
