// Making, copying and restoring whole databases: everything that writes a
// database file rather than a record.
#include "tables/Database.h"
#include "tables/Error.h"
#include "tables/PrivateFolders.h"

#include "platform/PrivateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <sqlite3.h>

namespace tables {

namespace {

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString message() const { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }
};

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A new 0600 file beside `path` that a commit renames over it (see
// platform/PrivateFile.h); the table layer reports its failures as its own.
void refuseUnless(const platform::PrivateFile& file, const QString& path)
{
    if (!file.error().isEmpty())
        throw DatabaseError(QStringLiteral("ファイル %1 を書けません（%2）。").arg(shown(path), file.error()));
}

void commit(platform::PrivateFile& file, const QString& path)
{
    if (!file.commit())
        refuseUnless(file, path);
}

// Identifiers come only from the schema, and are always quoted.
QByteArray quoted(const char* identifier)
{
    return '"' + QByteArray(identifier).replace('"', "\"\"") + '"';
}

QByteArray createStatements()
{
    QByteArray sql = "BEGIN; ";
    for (const schema::TableDef& t : schema::allTables()) {
        sql += "CREATE TABLE " + quoted(t.name) + " (";
        bool first = true;
        for (const FieldDef& f : t.fields) {
            sql += (first ? "" : ", ") + quoted(f.name) + ' ' + f.declaredType().toUtf8();
            first = false;
        }
        sql += "); ";
    }
    return sql + "COMMIT";
}

// The single text of a one-value query; empty with `ok` false on failure.
QString single(sqlite3* db, const char* sql, bool& ok)
{
    sqlite3_stmt* st = nullptr;
    QString out;
    ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (ok)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// What integrity_check says of the database, "ok" when it is sound.
QString integrity(sqlite3* db)
{
    bool ok = false;
    const QString result = single(db, "PRAGMA integrity_check", ok);
    return ok ? result : QString::fromUtf8(sqlite3_errmsg(db));
}

// Copies the whole of `source` into the new file `target` (left in
// rollback-journal mode, so it is one self-contained file) and checks it.
// Empty when done, else why not.
QString copyDatabase(sqlite3* source, const QString& target)
{
    Connection out;
    if (sqlite3_open_v2(target.toUtf8().constData(), &out.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return out.message();
    sqlite3_busy_timeout(out.db, Database::busyTimeoutMs);
    // One step copies the whole database inside one read transaction: a
    // snapshot, while the windows' posts go on in the log beside it.
    sqlite3_backup* backup = sqlite3_backup_init(out.db, "main", source, "main");
    if (!backup)
        return out.message();
    int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finished));
    bool ok = false;
    single(out.db, "PRAGMA journal_mode=DELETE", ok);
    if (!ok)
        return out.message();
    if (const QString check = integrity(out.db); check != u"ok")
        return QStringLiteral("整合性の検査: %1").arg(check.left(200));
    if (sqlite3_close(out.db) != SQLITE_OK)
        return out.message();
    out.db = nullptr;
    return {};
}

const QRegularExpression& backupName()
{
    static const QRegularExpression name(QStringLiteral("^tables-(\\d{8})-\\d{6}\\.sqlite3$"));
    return name;
}

// The backups in `folder`, oldest first (their names sort by time).
QStringList backupsIn(const QString& folder)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (backupName().match(name).hasMatch())
            names << name;
    return names;
}

} // namespace

bool Database::create(const QString& folder, const std::function<void(Database&)>& fill)
{
    const QString path = pathIn(folder);
    if (QFileInfo::exists(path))
        return false;
    makePrivateFolders(folder);
    platform::PrivateFile file(path);
    try {
        refuseUnless(file, path);
        Database db(folder, file.tempPath());
        db.connect(QString::fromUtf8(schema::feeTableName));
        if (sqlite3_exec(db.m_db, createStatements().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.m_db)));
        fill(db);
        // Closing the last connection folds the log into the file and removes
        // it, so the rename moves the whole database.
        db.disconnect();
        commit(file, path);
    } catch (const Error& e) {
        throw DatabaseError(QStringLiteral("データベース %1 を作れません。（詳細: %2）").arg(shown(path), e.message()));
    }
    return true;
}

QString Database::backupFolder() const
{
    return QDir::cleanPath(QDir(m_folder).filePath(QStringLiteral("../backup")));
}

void Database::backupTo(const QString& file)
{
    const auto refuse = [&](const QString& why) {
        return DatabaseError(
            QStringLiteral("バックアップ %1 を作れませんでした。何も残していません（%2）。").arg(shown(file), why));
    };
    if (!QFileInfo(QFileInfo(file).path()).isDir())
        throw refuse(QStringLiteral("フォルダ %1 がありません").arg(shown(QFileInfo(file).path())));
    sqlite3* source = connect(QString::fromUtf8(schema::feeTableName));
    try {
        platform::PrivateFile out(file);
        refuseUnless(out, file);
        if (const QString why = copyDatabase(source, out.tempPath()); !why.isEmpty())
            throw refuse(why);
        commit(out, file);
    } catch (const DatabaseError& e) {
        throw refuse(e.message());
    }
}

QString Database::backupNow()
{
    makePrivateFolders(backupFolder());
    const QString name = QStringLiteral("tables-%1.sqlite3")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString file = QDir(backupFolder()).filePath(name);
    backupTo(file);
    return file;
}

std::optional<QString> Database::dailyBackup(int keep)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    std::optional<QString> made;
    const QStringList before = backupsIn(backupFolder());
    if (std::none_of(before.begin(), before.end(),
                     [&](const QString& name) { return backupName().match(name).captured(1) == today; }))
        made = backupNow();
    const QStringList all = backupsIn(backupFolder());
    for (qsizetype i = 0; i + keep < all.size(); ++i)
        QFile::remove(QDir(backupFolder()).filePath(all[i]));
    return made;
}

namespace {
QString failureFile(const Database& db)
{
    return QDir(db.backupFolder()).filePath(QStringLiteral("../backup-failed.txt"));
}

// Only a data root's own database folder (<root>/sa) has the data root's
// backup folder beside it; a database kept anywhere else is left alone.
bool keepsBackups(const Database& db)
{
    return QFileInfo(db.folder()).fileName() == u"sa";
}
} // namespace

void Database::closingBackup() noexcept
{
    if (!keepsBackups(*this))
        return;
    try {
        dailyBackup();
        return;
    } catch (const Error& e) {
        // Where the note cannot be written either, there is nowhere to say
        // it: closing goes on, the visit is stored.
        platform::writePrivateFile(QDir::cleanPath(failureFile(*this)), e.message().toUtf8());
    } catch (...) {
    }
}

std::optional<QString> Database::takeBackupFailure()
{
    if (!keepsBackups(*this))
        return std::nullopt;
    QFile note(QDir::cleanPath(failureFile(*this)));
    if (!note.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString why = QString::fromUtf8(note.read(4096));
    note.close();
    note.remove();
    return QStringLiteral("前回画面を閉じたときの自動バックアップができませんでした。"
                          "harunire-initdb --backup でバックアップを取ってください（%1）")
        .arg(why);
}

std::optional<QString> Database::refusalOf(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("%1 はファイルではないか、ありません。").arg(shown(file));
    Connection in;
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded() + "?mode=ro";
    if (sqlite3_open_v2(uri.constData(), &in.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return QStringLiteral("%1 を開けません（%2）。").arg(shown(file), in.message());
    const QString check = integrity(in.db);
    if (check != u"ok")
        return QStringLiteral("%1 はこのプログラムのデータベースではないか、壊れています（%2）。")
            .arg(shown(file), check.left(200));
    for (const schema::TableDef& t : schema::allTables()) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(in.db, "SELECT type FROM pragma_table_info(?1) WHERE name = ?2", -1, &st, nullptr);
        for (const FieldDef& f : t.fields) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, t.name, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, f.name, -1, SQLITE_STATIC);
            const bool found = sqlite3_step(st) == SQLITE_ROW;
            const QString type =
                found ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) : QString();
            FieldType parsed{};
            int size = 0;
            if (!found || !parseDeclaredType(type, parsed, size) || !(FieldDef{f.name, parsed, size} == f)) {
                sqlite3_finalize(st);
                return QStringLiteral("%1 はこのプログラムのデータベースではありません（表「%2」に項目「%3」（%4）が"
                                      "ありません）。")
                    .arg(shown(file), QString::fromUtf8(t.name), f.qname(), f.declaredType());
            }
        }
        sqlite3_finalize(st);
    }
    return std::nullopt;
}

QString Database::restoreFrom(const QString& file)
{
    if (const auto why = refusalOf(file))
        throw DatabaseError(*why + QStringLiteral("何も変更していません。"));
    QString kept;
    if (QFileInfo::exists(path())) {
        kept = backupNow();
        // The file put in place must not meet a log of the one it replaces:
        // SQLite would read that log as part of it.
        connect(QString::fromUtf8(schema::feeTableName));
        bool ok = false;
        single(m_db, "PRAGMA journal_mode=DELETE", ok);
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        disconnect();
        if (!ok || QFileInfo::exists(path() + QStringLiteral("-wal")))
            throw DatabaseError(QStringLiteral("いまのデータベース %1 を閉じられません。画面を閉じてから"
                                               "もう一度実行してください。何も変更していません（%2）。")
                                    .arg(shown(path()), why));
    } else {
        makePrivateFolders(m_folder);
    }
    Connection in;
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + "?mode=ro";
    sqlite3_open_v2(uri.constData(), &in.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    platform::PrivateFile out(path());
    refuseUnless(out, path());
    if (const QString why = copyDatabase(in.db, out.tempPath()); !why.isEmpty())
        throw DatabaseError(
            QStringLiteral("%1 を戻せませんでした。何も変更していません（%2）。").arg(shown(file), why));
    commit(out, path());
    return kept;
}

} // namespace tables
