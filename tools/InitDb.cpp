#include "tools/InitDb.h"
#include "platform/PrivateFile.h"
#include "tables/Error.h"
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
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The price list lives in a static library's resources, which the linker
// drops unless something refers to them.
static void initResources()
{
    Q_INIT_RESOURCE(initdb);
}

namespace tools {

using tables::ConversionError;
using tables::DatabaseError;

namespace {
QByteArray quoted(const char* identifier)
{
    return '"' + QByteArray(identifier).replace('"', "\"\"") + '"';
}

QByteArray createStatement(const char* table, std::span<const tables::FieldDef> fields)
{
    QByteArray sql = "CREATE TABLE " + quoted(table) + " (";
    bool first = true;
    for (const auto& f : fields) {
        sql += (first ? "" : ", ") + quoted(f.name) + ' ' + f.declaredType().toUtf8();
        first = false;
    }
    return sql + ")";
}

void check(sqlite3* db, int rc, const QString& path, bool creating = true)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return;
    // SQLite's own text is English: it follows as a detail for whoever helps.
    throw DatabaseError(
        (creating ? QStringLiteral("データベース %1 を作れません。フォルダに書き込めるか、ディスクに空きがあるかを"
                                   "確かめてください。（詳細: %2）")
                  : QStringLiteral("データベース %1 に書き込めません。何も変更していません。画面を閉じてから、"
                                   "ディスクに空きがあるかを確かめてもう一度実行してください。（詳細: %2）"))
            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errmsg(db))));
}

void writePrices(const QString& folder, const PriceList& prices)
{
    tables::Table base(folder, QString::fromUtf8(tables::schema::BaseFeeTable));
    base.open();
    base.edit();
    for (const auto& [name, amount] : prices)
        base.fieldByName(name).setAsCurrency(amount);
    base.post();
}
} // namespace

PriceList parsePrices(const QString& text, const QString& source)
{
    std::set<QString> known;
    for (const auto& f : tables::schema::baseFeeFields())
        known.insert(f.qname());

    PriceList prices;
    // An editor may put a byte-order mark first; it is no part of the first line.
    const QStringList lines = (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const auto fail = [&](const QString& why) {
            return ConversionError(QStringLiteral("%1 の %2 行目: %3").arg(source).arg(i + 1).arg(why));
        };
        QString line = lines[i];
        if (const auto hash = line.indexOf(u'#'); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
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
        try {
            prices[name] = tables::Currency::fromText(amount);
        } catch (const tables::Error&) {
            throw fail(QStringLiteral("金額「%1」は正しくありません。半角数字で書いてください（小数は4桁まで）。")
                           .arg(amount));
        }
    }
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
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("見本の料金表が見つかりません。インストールし直してください。"));
    return parsePrices(QString::fromUtf8(f.readAll()), QStringLiteral("見本の料金表"));
}

namespace {
struct TableRecord {
    const char* table;
    std::span<const tables::FieldDef> fields;
    const Record& record;
};

std::vector<TableRecord> tableRecords(const Records& r)
{
    namespace s = tables::schema;
    return {{s::FeeTable, s::feeFields(), r.fee},
            {s::ExtraFeeTable, s::extraFeeFields(), r.extraFee},
            {s::BaseFeeTable, s::baseFeeFields(), r.baseFee}};
}

void bindValue(sqlite3_stmt* st, int n, const tables::Field::Value& v)
{
    if (const auto* d = std::get_if<double>(&v))
        sqlite3_bind_double(st, n, *d);
    else if (const auto* i = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(st, n, *i);
    else if (const auto* t = std::get_if<QString>(&v))
        sqlite3_bind_text(st, n, t->toUtf8().constData(), -1, SQLITE_TRANSIENT);
    else if (const auto* date = std::get_if<QDate>(&v))
        sqlite3_bind_text(st, n, date->toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(st, n);
}

// Writes every field of the table's working record: an UPDATE of the row
// with the lowest rowid, or an INSERT when the table has none.
void writeRecord(sqlite3* db, const TableRecord& t, const QString& path, bool creating = true)
{
    QByteArray set, cols, params;
    int n = 0;
    for (const auto& f : t.fields) {
        const QByteArray sep = n ? ", " : "";
        const QByteArray param = '?' + QByteArray::number(++n);
        set += sep + quoted(f.name) + " = " + param;
        cols += sep + quoted(f.name);
        params += sep + param;
    }
    const QByteArray table = quoted(t.table);
    for (const QByteArray& sql :
         {"UPDATE " + table + " SET " + set + " WHERE rowid = (SELECT min(rowid) FROM " + table + ")",
          "INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")"}) {
        sqlite3_stmt* st = nullptr;
        check(db, sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), path, creating);
        n = 0;
        for (const auto& f : t.fields) {
            const auto it = t.record.find(f.qname());
            bindValue(st, ++n, it == t.record.end() ? tables::Field::Value{} : it->second);
        }
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        check(db, rc, path, creating);
        if (sqlite3_changes(db) > 0)
            return;
    }
}

QString databasePath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromUtf8(tables::schema::DatabaseFile));
}

// Builds the database beside the final name and renames it over that name
// at the end, so a crash or a failure never leaves a half-made database
// there, and a link planted at the name is replaced, never written through.
bool create(const QString& folder, const Records& records)
{
    const QString path = databasePath(folder);
    // A link to a database is that database; only a dangling one is replaced.
    if (QFileInfo::exists(path))
        return false;
    makePrivateFolders(folder);

    // SQLite gives the log and shared-memory files the database's own mode:
    // the temporary file is 0600 from the start, so all three stay private.
    platform::PrivateFile temp(path);
    if (!temp.error().isEmpty())
        throw DatabaseError(QStringLiteral("データベース %1 を作れません。（詳細: %2）")
                                .arg(QDir::toNativeSeparators(path), temp.error()));
    sqlite3* db = nullptr;
    try {
        check(db,
              sqlite3_open_v2(QFile::encodeName(temp.tempPath()).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr),
              path);
        QByteArray sql = "PRAGMA synchronous=FULL; BEGIN; ";
        for (const auto& t : tableRecords(records))
            sql += createStatement(t.table, t.fields) + "; ";
        check(db, sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), path);
        for (const auto& t : tableRecords(records))
            if (!t.record.empty())
                writeRecord(db, t, path);
        check(db, sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), path);
        // Closing the last connection folds the log into the file and removes
        // it, so the rename below moves the whole database.
        check(db, sqlite3_close(db), path);
        db = nullptr;
    } catch (...) {
        if (db)
            sqlite3_close(db);
        throw;
    }
    if (!temp.commit())
        throw DatabaseError(QStringLiteral("データベース %1 を作れません。（詳細: %2）")
                                .arg(QDir::toNativeSeparators(path), temp.error()));
    return true;
}

} // namespace

Record priceRecord(const PriceList& prices)
{
    Record r;
    for (const auto& f : tables::schema::baseFeeFields()) {
        const auto it = prices.find(f.qname());
        r[f.qname()] = it == prices.end() ? tables::Field::Value{} : tables::Field::Value{it->second.units()};
    }
    return r;
}

bool createDatabase(const QString& folder, const PriceList& prices)
{
    return create(folder, {{}, {}, priceRecord(prices)});
}

std::optional<Records> storedRecords(const QString& folder)
{
    if (!QFileInfo::exists(databasePath(folder)))
        return std::nullopt;
    Records out;
    for (const auto& [name, record] :
         {std::pair{tables::schema::FeeTable, &out.fee}, std::pair{tables::schema::ExtraFeeTable, &out.extraFee},
          std::pair{tables::schema::BaseFeeTable, &out.baseFee}}) {
        tables::Table t(folder, QString::fromUtf8(name));
        t.open();
        if (!t.isEmpty())
            for (const auto& f : t.fields())
                (*record)[f.name()] = f.value();
    }
    return out;
}

void storeRecords(const QString& folder, const Records& records)
{
    if (create(folder, records))
        return;
    const QString path = databasePath(folder);
    sqlite3* db = nullptr;
    try {
        check(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), path, false);
        sqlite3_busy_timeout(db, tables::Table::busyTimeoutMs);
        check(db, sqlite3_exec(db, "PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr), path, false);
        for (const auto& t : tableRecords(records))
            writeRecord(db, t, path, false);
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), path, false);
    } catch (...) {
        if (db)
            sqlite3_close(db); // an open transaction is rolled back
        throw;
    }
    check(db, sqlite3_close(db), path, false);
}

QString exportPrices(const QString& folder)
{
    tables::Table base(folder, QString::fromUtf8(tables::schema::BaseFeeTable));
    base.open();
    QString text = QStringLiteral("# 料金表（データベース %1 の捻挫打撲基料金）\n"
                                  "# 読み込むには: harunire-initdb --prices ファイル\n\n")
                       .arg(QDir::toNativeSeparators(databasePath(folder)));
    for (const auto& f : tables::schema::baseFeeFields()) {
        tables::Field& field = base.fieldByName(f.qname());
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
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString p = absolute; !QFileInfo::exists(p); p = QFileInfo(p).path())
        missing.prepend(p);
    for (const QString& p : missing) {
        const QByteArray native = QFile::encodeName(p);
        // chmod after mkdir: the umask may take bits from mkdir's 0700 (or, at
        // 0777, all of them); nothing here was anyone else's.
        if ((::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) || ::chmod(native.constData(), 0700) != 0)
            throw DatabaseError(QStringLiteral("データフォルダ %1 を作れません。（詳細: %2）")
                                    .arg(QDir::toNativeSeparators(p), QString::fromLocal8Bit(std::strerror(errno))));
    }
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
        if (::stat(QFile::encodeName(p).constData(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            continue;
        const QString native = QDir::toNativeSeparators(p);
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
    if (!createDatabase(folder, prices))
        writePrices(folder, prices);
}

QString helpProgram(const QString& programFolder, const QString& name)
{
    const QDir here(programFolder);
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
    for (const char* program : HelpPrograms) {
        const QString name = QString::fromLatin1(program);
        const QString target = helpProgram(programFolder, name);
        if (target.isEmpty())
            continue;
        const QString link = QDir(root).filePath(name);
        const QFileInfo there(link);
        // A dangling link to a program of this name is one we made for a
        // build or an installation that has since moved.
        const bool ours = there.isSymLink() && !there.exists() && QFileInfo(there.symLinkTarget()).fileName() == name;
        if (there.exists() || (there.isSymLink() && !ours))
            continue;
        if (ours)
            QFile::remove(link);
        if (!QDir().mkpath(root) || !QFile::link(target, link))
            throw DatabaseError(
                QStringLiteral("ヘルプのリンク %1 を作れません。フォルダ %2 に書き込めるか確かめてください。")
                    .arg(link, root));
        made << link;
    }
    return made;
}

} // namespace tools
