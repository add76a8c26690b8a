#pragma once
#include "tables/Schema.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cstdio>
#include <cstring>
#include <span>
#include <variant>
#include <vector>

extern "C" {
#include <paradox.h>
}

// Paradox tables written by the tests themselves, with pxlib's writer: an
// earlier installation's data folder of any shape a test needs.
namespace paradox {

// Bytes go into the record as given: Shift_JIS text, also bytes that code
// page 932 cannot decode, or any field's bytes worked out by hand.
using Value = std::variant<std::monostate, double, long, QByteArray, QDate>;

struct Column {
    QString name;
    int type;
    int size;
    Value value;
};
using Table = std::vector<Column>;

inline QByteArray sjis(const QString& text)
{
    return QStringEncoder("windows-31j").encode(text);
}

// The contract's fields as the earlier installation typed them: amounts as
// currency, the patient number as a number, text as alpha of the same size.
inline Table columnsFor(std::span<const tables::FieldDef> defs)
{
    using T = tables::FieldType;
    Table t;
    for (const auto& d : defs) {
        switch (d.type) {
        case T::Currency: t.push_back({d.qname(), pxfCurrency, 8, 100.0}); break;
        case T::Float: t.push_back({d.qname(), pxfNumber, 8, 42.0}); break;
        case T::SmallInt: t.push_back({d.qname(), pxfShort, 2, 1L}); break;
        case T::Text: t.push_back({d.qname(), pxfAlpha, d.size, sjis(QStringLiteral("ab"))}); break;
        case T::Date: t.push_back({d.qname(), pxfDate, 4, QDate(2024, 3, 1)}); break;
        }
    }
    return t;
}

inline Column& column(Table& t, const char* name)
{
    for (auto& c : t)
        if (c.name == QString::fromUtf8(name))
            return c;
    std::abort(); // a test naming a field the contract does not have
}

// Writes `table` to `fp` with `records` copies of its one record (0: an
// empty table); false when pxlib refuses the table.
inline bool write(std::FILE* fp, const Table& table, int records = 1)
{
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * table.size(), "fixture"));
    for (size_t i = 0; i < table.size(); ++i) {
        const QByteArray name = sjis(table[i].name);
        fields[i].px_fname = static_cast<char*>(doc->malloc(doc, size_t(name.size()) + 1, "fixture"));
        std::memcpy(fields[i].px_fname, name.constData(), size_t(name.size()) + 1);
        fields[i].px_ftype = char(table[i].type);
        fields[i].px_flen = table[i].size;
        fields[i].px_fdc = 0;
    }
    if (PX_create_fp(doc, fields, int(table.size()), fp, pxfFileTypNonIndexDB) != 0)
        return false;
    std::vector<char> rec(size_t(PX_get_recordsize(doc)), 0);
    char* at = rec.data();
    for (const auto& c : table) {
        if (const auto* d = std::get_if<double>(&c.value))
            PX_put_data_double(doc, at, c.size, *d);
        else if (const auto* l = std::get_if<long>(&c.value))
            c.type == pxfShort ? PX_put_data_short(doc, at, c.size, short(*l))
                               : PX_put_data_long(doc, at, c.size, int(*l));
        else if (const auto* b = std::get_if<QByteArray>(&c.value))
            std::memcpy(at, b->constData(), size_t(std::min<qsizetype>(b->size(), c.size)));
        else if (const auto* date = std::get_if<QDate>(&c.value)) {
            pxval_t* v = PX_make_date(doc, date->year(), date->month(), date->day());
            PX_put_data_long(doc, at, c.size, int(v->value.lval));
            doc->free(doc, v);
        }
        at += c.size;
    }
    for (int i = 0; i < records; ++i)
        PX_put_record(doc, rec.data());
    PX_close(doc);
    PX_delete(doc);
    return true;
}

inline bool write(const QString& path, const Table& table, int records = 1)
{
    std::FILE* fp = std::fopen(QFile::encodeName(path).constData(), "w+b");
    const bool written = fp && write(fp, table, records);
    if (fp)
        std::fclose(fp);
    return written;
}

// The three tables of an earlier installation, each one record.
struct Installation {
    Table fee = columnsFor(tables::schema::feeFields());
    Table extraFee = columnsFor(tables::schema::extraFeeFields());
    Table priceList = columnsFor(tables::schema::priceListFields());

    bool writeTo(const QString& folder) const
    {
        QDir().mkpath(folder);
        return write(QDir(folder).filePath(QStringLiteral("料金.DB")), fee)
               && write(QDir(folder).filePath(QStringLiteral("料金2.db")), extraFee)
               && write(QDir(folder).filePath(QStringLiteral("捻挫打撲基料金.DB")), priceList);
    }
};

} // namespace paradox
