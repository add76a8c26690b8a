/*
 * Creates, fills and inspects the database folder of the working records and prices. Prices come
 * from a "name = amount" text, either an operator's file through parsePrices or the sample in the
 * embedded resource. createDatabase and storeRecords both go through create(), which hands
 * writeRecords to Database::create so that a new database holds its records from the start; when
 * the database already exists, storeRecords writes into it in one transaction instead.
 * storedRecords and exportPrices read the stored records back. exposureWarnings checks permissions
 * on the data root, the database folder and the database files, and linkHelpPrograms places links
 * to the help programs in the root.
 */
#include "tools/InitDb.h"
#include "tables/Database.h"
#include "tables/Error.h"
#include "tables/PrivateFolders.h"
#include "tables/Schema.h"
#include "tables/Table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The price list lives in a static library's resources, which the linker
// drops unless something refers to them.
static void initResources()
{
    // Must run before any path under ":/harunire/" is opened; samplePrices calls it each time.
    Q_INIT_RESOURCE(initdb);
}

namespace tools {

using tables::ConversionError;
using tables::DatabaseError;

namespace {
// Writes only the fields named in `prices` into the existing price-list record; fields missing
// from the map are not touched by this loop.
void writePrices(const QString& folder, const PriceList& prices)
{
    tables::Table base(folder, QString::fromUtf8(tables::schema::priceListTableName));
    base.open();
    base.edit();
    for (const auto& [name, amount] : prices)
        base.fieldByName(name).setAsCurrency(amount);
    base.post();
}
} // namespace

PriceList parsePrices(const QString& text, const QString& source)
{
    // The schema's field names, matched exactly: case and every character must be the same.
    std::set<QString> known;
    for (const auto& f : tables::schema::priceListFields())
        known.insert(f.qname());

    PriceList prices;
    // An editor may put a byte-order mark first; it is no part of the first line.
    const QStringList lines = (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Line numbers in messages start at 1, counting blank and comment lines.
        const auto fail = [&](const QString& why) {
            return ConversionError(QStringLiteral("%1 の %2 行目: %3").arg(source).arg(i + 1).arg(why));
        };
        QString line = lines[i];
        // A '#' starts a comment anywhere on the line, so "基料 = 1200 # 改定" reads as name "基料" and
        // amount "1200".
        if (const auto hash = line.indexOf(u'#'); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // The split is at the first '=', so a second '=' ends up in the amount and fails as a
        // malformed amount.
        const auto eq = line.indexOf(u'=');
        if (eq < 0)
            throw fail(QStringLiteral("「項目名 = 金額」の形ではありません。"));
        const QString name = line.left(eq).trimmed();
        const QString amount = line.mid(eq + 1).trimmed();
        if (!known.count(name))
            throw fail(
                QStringLiteral("料金表に項目「%1」はありません。項目名は一字も変えずに書いてください。").arg(name));
        if (prices.count(name))
            throw fail(QStringLiteral("項目「%1」が二度書かれています。").arg(name));
        // Any tables::Error from the amount parser is turned into a ConversionError that names the
        // line.
        try {
            prices[name] = tables::Currency::fromText(amount);
        } catch (const tables::Error&) {
            throw fail(QStringLiteral("金額「%1」は正しくありません。半角数字で書いてください（小数は4桁まで）。")
                           .arg(amount));
        }
    }
    // Every schema field must have a line, so the returned list always has exactly the schema's
    // names. An empty text fails on the first name in the set's order.
    for (const QString& name : known)
        if (!prices.count(name))
            throw ConversionError(
                QStringLiteral("%1 に項目「%2」の金額がありません。「%2 = 金額」の行を書き足してください。")
                    .arg(source, name));
    return prices;
}

PriceList samplePrices()
{
    initResources();
    QFile f(QStringLiteral(":/harunire/prices.txt"));
    // A missing resource is reported as DatabaseError, not ConversionError.
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("見本の料金表が見つかりません。インストールし直してください。"));
    return parsePrices(QString::fromUtf8(f.readAll()), QStringLiteral("見本の料金表"));
}

namespace {
// Makes each table's working record exactly the given one, every field the
// schema names, in one transaction: all are stored or, on a failure, none.
// A new database keeps a table without a record empty.
void writeRecords(tables::Database& db, const WorkingRecords& records, bool creating)
{
    // commit() runs only after every table has been posted. An exception thrown earlier leaves
    // this scope without it.
    tables::Database::Transaction transaction(db);
    // Each table object stays alive in this vector until after the commit.
    std::vector<std::unique_ptr<tables::Table>> tables;
    const auto all = tables::schema::allTables();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const FieldValues& record = records.*WorkingRecords::ofTable[i];
        // Only when creating is an empty record skipped, which leaves that table with no record.
        // On an existing database, an empty record still writes every field as empty.
        if (creating && record.empty())
            continue;
        auto& table = *tables.emplace_back(std::make_unique<tables::Table>(db, QString::fromUtf8(all[i].name)));
        table.setFieldDefs(all[i].fields);
        table.open();
        table.edit();
        // Fields the record lacks are set empty, so stale values never survive. Names in the
        // record that the schema does not list are ignored.
        for (const auto& f : all[i].fields) {
            const auto it = record.find(f.qname());
            table.fieldByName(f.qname()).setValue(it == record.end() ? tables::Field::Value{} : it->second);
        }
        table.post();
    }
    transaction.commit();
}

QString databasePath(const QString& folder)
{
    return tables::Database::pathIn(folder);
}

// The database appears complete, with its records, or not at all.
bool create(const QString& folder, const WorkingRecords& records)
{
    // Database::create returns false when the database already exists; writeRecords then never
    // runs.
    return tables::Database::create(folder, [&](tables::Database& db) { writeRecords(db, records, true); });
}

} // namespace

FieldValues priceRecord(const PriceList& prices)
{
    FieldValues r;
    for (const auto& f : tables::schema::priceListFields()) {
        const auto it = prices.find(f.qname());
        // Amounts are stored as integer currency units, the form that shown() and the import
        // compare against.
        r[f.qname()] = it == prices.end() ? tables::Field::Value{} : tables::Field::Value{it->second.units()};
    }
    return r;
}

bool createDatabase(const QString& folder, const PriceList& prices)
{
    // The fee and extra-fee records are empty, so creating leaves those two tables without a
    // record.
    return create(folder, {{}, {}, priceRecord(prices)});
}

std::optional<WorkingRecords> storedRecords(const QString& folder)
{
    // Only a missing database file gives nullopt. A table with no record gives an empty map, which
    // the import treats as holding nothing.
    if (!QFileInfo::exists(databasePath(folder)))
        return std::nullopt;
    WorkingRecords out;
    const auto all = tables::schema::allTables();
    for (std::size_t i = 0; i < all.size(); ++i) {
        tables::Table t(folder, QString::fromUtf8(all[i].name));
        t.open();
        if (!t.isEmpty())
            for (const auto& f : t.fields())
                (out.*WorkingRecords::ofTable[i])[f.name()] = f.value();
    }
    return out;
}

void storeRecords(const QString& folder, const WorkingRecords& records)
{
    // A new database gets the records at creation. Errors from create() are not wrapped here,
    // unlike those from writing into an existing database.
    if (create(folder, records))
        return;
    tables::Database db(folder);
    try {
        writeRecords(db, records, false);
    } catch (const tables::Error& e) {
        throw DatabaseError(QStringLiteral("データベース %1 に書き込めません。何も変更していません: %2")
                                .arg(QDir::toNativeSeparators(db.path()), e.message()));
    }
}

QString exportPrices(const QString& folder)
{
    tables::Table base(folder, QString::fromUtf8(tables::schema::priceListTableName));
    base.open();
    QString text = QStringLiteral("# 料金表（データベース %1 の捻挫打撲基料金）\n"
                                  "# 読み込むには: harunire-initdb --prices ファイル\n\n")
                       .arg(QDir::toNativeSeparators(databasePath(folder)));
    for (const auto& f : tables::schema::priceListFields()) {
        tables::Field& field = base.fieldByName(f.qname());
        // An empty price becomes a commented-out line. parsePrices skips it and then reports that
        // field as missing until the operator fills in an amount.
        if (field.isNull())
            text += QStringLiteral("# %1 =   （空です。読み込む前に金額を書き、行頭の # を消してください）\n")
                        .arg(f.qname());
        else
            text += QStringLiteral("%1 = %2\n").arg(f.qname(), field.asCurrency().toText());
    }
    return text;
}

void makePrivateFolders(const QString& path)
{
    tables::makePrivateFolders(path);
}

QStringList exposureWarnings(const QString& root, const QString& folder)
{
    const QString file = databasePath(folder);
    const std::pair<QString, bool> paths[] = {{root, true},
                                              {folder, true},
                                              {file, false},
                                              {file + QStringLiteral("-wal"), false},
                                              {file + QStringLiteral("-shm"), false}};
    QStringList warnings;
    for (const auto& [p, isFolder] : paths) {
        struct stat st {};
        // A path that cannot be stat'ed, such as a -wal or -shm file that does not exist, gets no
        // warning, and neither does one with all group and other bits clear.
        if (::stat(QFile::encodeName(p).constData(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            continue;
        const QString native = QDir::toNativeSeparators(p);
        // The mode is shown in octal with the type bits masked off, so st_mode 0100644 is shown as
        // "644".
        const QString mode = QString::number(st.st_mode & 07777, 8);
        warnings << (isFolder ? QStringLiteral("警告: フォルダ %1 は他のアカウントからも開けます（モード %2）。"
                                               "患者の記録を守るため「chmod 700 '%1'」で本人だけにしてください。")
                              : QStringLiteral("警告: ファイル %1 は他のアカウントからも読めます（モード %2）。"
                                               "患者の記録を守るため「chmod 600 '%1'」で本人だけにしてください。"))
                        .arg(native, mode);
    }
    return warnings;
}

void loadPrices(const QString& folder, const PriceList& prices)
{
    // When the database already exists, the prices are written into its current record instead.
    if (!createDatabase(folder, prices))
        writePrices(folder, prices);
}

QString helpProgram(const QString& programFolder, const QString& name)
{
    const QDir here(programFolder);
    // The build-folder path is tried first; canonicalFilePath resolves any links in the path
    // found.
    for (const QString& candidate : {here.filePath(QStringLiteral("../help/") + name),
                                     here.filePath(QStringLiteral("../libexec/harunire/") + name)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

QStringList linkHelpPrograms(const QString& root, const QString& programFolder)
{
    QStringList made;
    for (const char* program : helpPrograms) {
        const QString name = QString::fromLatin1(program);
        const QString target = helpProgram(programFolder, name);
        // A help program that is found in neither place is skipped silently and no link is made
        // for it.
        if (target.isEmpty())
            continue;
        const QString link = QDir(root).filePath(name);
        const QFileInfo there(link);
        // A dangling link to a program of this name is one we made for a
        // build or an installation that has since moved.
        const bool ours = there.isSymLink() && !there.exists() && QFileInfo(there.symLinkTarget()).fileName() == name;
        // Anything live at the path, including a working link, is left alone, and so is a dangling
        // link that points to a file of another name.
        if (there.exists() || (there.isSymLink() && !ours))
            continue;
        if (ours)
            QFile::remove(link);
        // The root is made just before the link is needed, and a failure of either step stops the
        // whole run.
        if (!QDir().mkpath(root) || !QFile::link(target, link))
            throw DatabaseError(
                QStringLiteral("ヘルプのリンク %1 を作れません。フォルダ %2 に書き込めるか確かめてください。")
                    .arg(link, root));
        made << link;
    }
    return made;
}

} // namespace tools
