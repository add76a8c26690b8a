// The Paradox importer on hostile files: it may refuse, never crash, hang or
// read out of bounds, and what it accepts fits the storage contract. An input
// is either a whole file or, starting with 'P', byte patches over a sound fee
// table written by pxlib, so short inputs reach deep into a real table.
#include "tables/Error.h"
#include "tables/Schema.h"
#include "tables/ShiftJis.h"
#include "tools/ParadoxImport.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace {

QByteArray soundFeeTable()
{
    using T = tables::FieldType;
    const auto defs = tables::schema::feeFields();
    std::FILE* fp = std::tmpfile();
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * defs.size(), "fuzz"));
    for (size_t i = 0; i < defs.size(); ++i) {
        const QByteArray name = QByteArray(defs[i].name);
        fields[i].px_fname = static_cast<char*>(doc->malloc(doc, size_t(name.size()) + 1, "fuzz"));
        std::memcpy(fields[i].px_fname, name.constData(), size_t(name.size()) + 1);
        const T t = defs[i].type;
        fields[i].px_ftype = char(t == T::Text       ? pxfAlpha
                                  : t == T::Date     ? pxfDate
                                  : t == T::SmallInt ? pxfShort
                                  : t == T::Float    ? pxfNumber
                                                     : pxfCurrency);
        fields[i].px_flen = t == T::Text ? defs[i].size : t == T::SmallInt ? 2 : t == T::Date ? 4 : 8;
        fields[i].px_fdc = 0;
    }
    if (PX_create_fp(doc, fields, int(defs.size()), fp, pxfFileTypNonIndexDB) != 0)
        std::abort();
    std::vector<char> rec(size_t(PX_get_recordsize(doc)), 1);
    for (int i = 0; i < 3; ++i)
        PX_put_record(doc, rec.data());
    PX_close(doc);
    PX_delete(doc);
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
