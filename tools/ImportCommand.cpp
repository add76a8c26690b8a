/*
 * Lists, table by table and field by field, what importing the earlier installation would store,
 * marks with * each field that differs from the stored working records, and then stores all three
 * records or refuses. runImport reads the installation's tables first and the current database
 * second, builds one Part per schema table for list(), and sums the changes it reports. Only after
 * the listing does it decide: a dry run, no changes, or records that would be replaced without
 * --replace end without storing. An OperatorError anywhere is written to err and gives exit status
 * 1.
 */
#include "tools/ImportCommand.h"
#include "platform/OperatorError.h"
#include "tables/Currency.h"
#include "tables/Error.h"
#include "tools/InitDb.h"

#include <QDate>
#include <QDir>

namespace tools {

namespace {

// Formats a value for the listing: a double in its shortest form, an integer as currency text only
// when the field is a Currency field, text in corner brackets, a date in ISO form, anything else
// as the empty marker.
QString shown(const tables::FieldDef& def, const tables::Field::Value& v)
{
    if (const auto* d = std::get_if<double>(&v))
        return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return def.type == tables::FieldType::Currency ? tables::Currency::fromUnits(*i).toText() : QString::number(*i);
    if (const auto* t = std::get_if<QString>(&v))
        return QStringLiteral("「%1」").arg(*t);
    if (const auto* date = std::get_if<QDate>(&v))
        return date->toString(Qt::ISODate);
    return QStringLiteral("空");
}

// A name the record lacks reads as a default-constructed Value, the same as a field stored empty.
tables::Field::Value valueOf(const FieldValues& r, const QString& name)
{
    const auto it = r.find(name);
    return it == r.end() ? tables::Field::Value{} : it->second;
}

// An empty record, or one whose values are all monostate, gives false.
bool anyValue(const FieldValues& r)
{
    for (const auto& [name, v] : r)
        if (!std::holds_alternative<std::monostate>(v))
            return true;
    return false;
}

struct Part {
    const char* table;
    std::span<const tables::FieldDef> fields;
    const ImportedTable& imported;
    const FieldValues* current; // null: no database yet
};

// Lists one table field by field; returns how many fields would change.
int list(const Part& p, QTextStream& out)
{
    out << QString::fromUtf8(p.table) << QStringLiteral(" ← ") << p.imported.file << '\n';
    int changes = 0;
    for (const auto& def : p.fields) {
        const auto now = valueOf(p.imported.record, def.qname());
        // Without a database every field counts as a change, so a table of 5 fields adds 5.
        const bool differs = !p.current || valueOf(*p.current, def.qname()) != now;
        changes += differs;
        out << (differs ? QStringLiteral("  * ") : QStringLiteral("    ")) << def.qname() << QStringLiteral(" = ")
            << shown(def, now);
        if (differs && p.current)
            out << QStringLiteral("（現在: %1）").arg(shown(def, valueOf(*p.current, def.qname())));
        out << '\n';
    }
    for (const auto& s : p.imported.skipped)
        out << QStringLiteral("    取り込まない項目: %1\n").arg(s);
    return changes;
}

} // namespace

int runImport(const ImportOptions& o, QTextStream& out, QTextStream& err)
{
    try {
        const Installation in = readInstallation(o.source);
        const std::optional<WorkingRecords> current = storedRecords(o.folder);
        const auto all = tables::schema::allTables();
        int changes = 0;
        // Index i pairs the i-th schema table with the i-th member pointer of both Installation
        // and WorkingRecords, so both ofTable arrays must follow the order of allTables().
        for (std::size_t i = 0; i < all.size(); ++i)
            changes += list({all[i].name, all[i].fields, in.*Installation::ofTable[i],
                             current ? &(*current.*WorkingRecords::ofTable[i]) : nullptr},
                            out);
        out << QStringLiteral("変わる項目: %1（* 印）\n").arg(changes);

        if (o.dryRun) {
            out << QStringLiteral("--dry-run: 何も変更していません。\n");
            return 0;
        }
        // Without a database every field counts as a change, so this branch can only end a run
        // when a database already exists.
        if (current && changes == 0) {
            out << QStringLiteral("データベースは既にこの内容です。何も変更していません。\n");
            return 0;
        }
        // A fresh database holds empty working records and the shipped
        // sample prices: nothing the clinic typed, so nothing to protect.
        const bool holdsRecords = current
                                  && (anyValue(current->fee) || anyValue(current->extraFee)
                                      || current->priceList != priceRecord(samplePrices()));
        // When there is no database, holdsRecords is false and the import goes on to create one.
        if (holdsRecords && !o.replace) {
            err << QStringLiteral("データベース %1 には既に記録があります。上の * 印の項目が置き換わります。"
                                  "置き換えてよければ --replace を付けて実行してください。何も変更していません。\n")
                       .arg(QDir::toNativeSeparators(o.folder));
            return 1;
        }
        // The records go in the order fee, extra fee, price list, which is the member order of
        // WorkingRecords.
        storeRecords(o.folder, {in.fee.record, in.extraFee.record, in.priceList.record});
        out << QStringLiteral("取り込みました: %1\n").arg(QDir::toNativeSeparators(o.folder));
        return 0;
    } catch (const platform::OperatorError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

} // namespace tools
