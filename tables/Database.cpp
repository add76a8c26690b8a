#include "tables/Database.h"
#include "tables/Error.h"
#include "tables/Statement.h"

#include "platform/DataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tables {

namespace {

bool rollbackJournal = false;

// The journal mode the file is in, after asking for `wanted` unless that is
// null; lower case, or empty with `rc` set when SQLite refused.
QByteArray journalMode(sqlite3* db, const char* wanted, int& rc)
{
    Stmt st;
    const QByteArray sql = QByteArray("PRAGMA journal_mode") + (wanted ? QByteArray("=") + wanted : QByteArray());
    rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st.s, nullptr);
    if (rc != SQLITE_OK)
        return {};
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW)
        return {};
    rc = SQLITE_OK;
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0))).toLower();
}

// What every connection of ours runs with; SQLITE_OK or the failing code.
// With a write-ahead log a commit costs one sync of the log instead of the
// three a rollback journal needs; synchronous=FULL makes that sync happen at
// every commit, so a post is durable when it returns. The mode is stored in
// the file. A file still on the rollback journal that cannot be switched now
// (read-only, in a read-only folder, held by another program) is used as it
// is, as before: reading works, a post says what stops it, and the next
// open tries the switch again.
int configure(sqlite3* db)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, Database::busyTimeoutMs);
    int rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return sqlite3_extended_errcode(db);
    const char* wanted = rollbackJournal ? "delete" : "wal";
    const QByteArray mode = journalMode(db, wanted, rc);
    if (rc == SQLITE_OK && mode == wanted)
        return SQLITE_OK;
    const int failed = rc == SQLITE_OK ? SQLITE_CANTOPEN : sqlite3_extended_errcode(db);
    const QByteArray current = journalMode(db, nullptr, rc);
    return rc == SQLITE_OK && current != "wal" && !rollbackJournal ? SQLITE_OK : failed;
}

// A read-write connection to the file, or null while it can only be read.
sqlite3* writableConnection(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_db_readonly(db, "main") == 0 && configure(db) == SQLITE_OK)
        return db;
    sqlite3_close_v2(db);
    return nullptr;
}

// Which file (device, inode) a path names now; nothing when there is none.
std::optional<std::pair<unsigned long long, unsigned long long>> fileAt(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::pair<unsigned long long, unsigned long long>(st.st_dev, st.st_ino);
}

DatabaseError errorFor(const QString& folder, const QString& file, const QString& table, Database::Operation op, int rc,
                       const QString& detail, bool folderReadOnly)
{
    const QString what = Database::label(op);
    const QString shownFile = QDir::toNativeSeparators(file);
    const int primary = rc & 0xff;
    // The log's index (-shm) is made in the folder by the first connection
    // to open the database, a rollback journal by every post: a folder that
    // cannot be written stops them, however writable the file is.
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || rc == SQLITE_IOERR_SHMOPEN)
        && QFileInfo::exists(file) && folderReadOnly)
        return DatabaseError(QStringLiteral("データフォルダ %1 に書き込めないため、表「%2」を%3できません"
                                            "（データベースはこのフォルダに作業ファイルを作ります）。"
                                            "フォルダの書き込み権限を確かめてください。")
                                 .arg(QDir::toNativeSeparators(folder), table, what));
    // While storing, a file that cannot be written or a journal that cannot be
    // created in the folder shows up as I/O or open errors: say what to check.
    if (op == Database::Operation::Post
        && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY
            || primary == SQLITE_PERM))
        return DatabaseError(QStringLiteral("表「%1」に書き込めません。データベース %2 とそのフォルダが"
                                            "書き込めるか、ディスクに空きがあるかを確かめてください（%3）。")
                                 .arg(table, shownFile, detail));
    // What the operator reads for each kind of failure: {table}, {file} and
    // {what} stand for the table, the data file and what was being done.
    struct Advice {
        std::initializer_list<int> codes;
        const char* text;
    };
    static const Advice advice[] = {
        {{SQLITE_BUSY, SQLITE_LOCKED},
         "表「{table}」は他のプログラムが使用中のため"
         "{what}できません。しばらく待ってからもう一度操作してください。"},
        {{SQLITE_READONLY, SQLITE_PERM},
         "表「{table}」に書き込めません。データベース {file} とそのフォルダの書き込み権限を確かめてください。"},
        {{SQLITE_FULL},
         "表「{table}」に書き込めません。ディスクかデータベースの容量がいっぱいです。"
         "空きを作ってからもう一度操作してください。"},
        {{SQLITE_NOTADB, SQLITE_CORRUPT},
         "ファイル {file} はデータベースではないか、壊れています"
         "（表「{table}」）。バックアップから戻してください。"},
        {{SQLITE_CANTOPEN},
         "データベース {file} を開けません（表「{table}」）。"
         "harunire-initdb でデータフォルダを作成してください。"},
    };
    for (const Advice& a : advice)
        if (std::find(a.codes.begin(), a.codes.end(), primary) != a.codes.end())
            return DatabaseError(QString::fromUtf8(a.text)
                                     .replace(QLatin1String("{table}"), table)
                                     .replace(QLatin1String("{file}"), shownFile)
                                     .replace(QLatin1String("{what}"), what));
    return DatabaseError(QStringLiteral("表「%1」の%2に失敗しました: %3").arg(table, what, detail));
}

} // namespace

Database::Database(QString folder) : m_folder(std::move(folder)) {}

Database::Database(QString folder, QString file) : m_folder(std::move(folder)), m_file(std::move(file)) {}

Database::~Database()
{
    if (m_writing)
        rollback();
    disconnect();
}

QString Database::pathIn(const QString& folder)
{
    return platform::databaseFile(folder);
}

QString Database::path() const
{
    return m_file.isEmpty() ? pathIn(m_folder) : m_file;
}

void Database::useRollbackJournal(bool on)
{
    rollbackJournal = on;
}

QString Database::label(Operation op)
{
    switch (op) {
    case Operation::Open: return QStringLiteral("オープン");
    case Operation::Read: return QStringLiteral("読み込み");
    case Operation::Edit: return QStringLiteral("編集");
    case Operation::Post: return QStringLiteral("保存");
    case Operation::FieldAccess: return QStringLiteral("項目を読み書き");
    case Operation::FieldWrite: return QStringLiteral("書き込み");
    }
    Q_UNREACHABLE();
    return {};
}

DatabaseError Database::error(const QString& table, Operation op, int rc) const
{
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return errorFor(m_folder, path(), table, op, rc, detail, folderReadOnly());
}

void Database::fail(const QString& table, Operation op, int rc) const
{
    throw error(table, op, rc);
}

bool Database::folderReadOnly() const
{
    // The effective ids decide, as they do for the open itself: a test that
    // sets aside root's override for one thread is then told the truth.
    return ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(path()).path()).constData(), W_OK | X_OK, AT_EACCESS) != 0;
}

bool Database::fileReadOnly() const
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path()).constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

void Database::disconnect()
{
    for (sqlite3_stmt** s : {&m_begin, &m_commit}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    // A table's statements may still hold the old connection: it closes
    // when the last of them is finalized.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3* Database::connect(const QString& table)
{
    // Inside a write transaction the connection stays; a file moved or
    // replaced meanwhile is reported rather than read on the old one.
    if (m_writing) {
        if (fileAt(path()) != std::optional(m_fileId))
            fail(table, Operation::Open, SQLITE_CANTOPEN);
        return m_db;
    }
    if (!QFileInfo(m_folder).isDir())
        throw DatabaseError(QStringLiteral("データフォルダ %1 がありません（表「%2」）。"
                                           "harunire-initdb でデータフォルダを作成してください。")
                                .arg(QDir::toNativeSeparators(m_folder), table));
    const auto file = fileAt(path());
    if (!file) {
        disconnect();
        fail(table, Operation::Open, SQLITE_CANTOPEN);
    }
    // A read-only connection may be a snapshot of a folder that was read-only
    // (see readOnlySnapshot): never kept past a table's close.
    if (m_db && *file == m_fileId && sqlite3_db_readonly(m_db, "main") != 1)
        return m_db;
    disconnect();
    ++m_generation;
    m_fileId = *file;

    // A file this account cannot write is read as an unchanging file while
    // no log is beside it. An ordinary connection would make the log and its
    // index beside it with the file's own read-only mode, and for this
    // account they would keep the database read-only after the file is
    // made writable again.
    if (fileReadOnly()) {
        if (readOnlySnapshot() == SQLITE_OK)
            return m_db;
        disconnect();
    }

    // The programs never create a database: without SQLITE_OPEN_CREATE a
    // missing file stays an error instead of becoming an empty database.
    const int rc = sqlite3_open_v2(path().toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK)
            fail(table, Operation::Open, rc);
        int crc = configure(m_db);
        if (crc != SQLITE_OK && folderReadOnly())
            crc = readOnlySnapshot();
        if (crc != SQLITE_OK)
            fail(table, Operation::Open, crc);
    } catch (...) {
        disconnect();
        throw;
    }
    return m_db;
}

// In a folder nobody can write, the log's index cannot be made, so SQLite
// will not read a database in write-ahead-log mode. Nobody can write the
// database there either (a writer needs the index or a journal in the same
// folder), nor a file this account may not write, and without a log beside
// it the file holds every record: opening it as an unchanging file reads the
// record and leaves nothing beside it, and a post, which takes a fresh
// writable connection, says what stops it until the folder or file is fixed.
int Database::readOnlySnapshot()
{
    if (QFileInfo::exists(path() + QStringLiteral("-wal")))
        return SQLITE_CANTOPEN;
    disconnect();
    const QByteArray uri = QUrl::fromLocalFile(path()).toEncoded() + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(m_db, 1);
    return SQLITE_OK;
}

// A file that could not be written when it was opened gives a read-only
// connection for good. Once the operator has made it writable a fresh
// connection lets the post through, instead of a restart that would drop
// the record being edited.
void Database::preferWritable()
{
    if (m_writing || !m_db || sqlite3_db_readonly(m_db, "main") != 1)
        return;
    if (sqlite3* fresh = writableConnection(path())) {
        disconnect();
        ++m_generation;
        m_db = fresh;
        if (const auto file = fileAt(path()))
            m_fileId = *file;
    }
}

sqlite3_stmt* Database::statement(sqlite3_stmt*& stmt, const char* sql)
{
    if (!stmt)
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return stmt;
}

void Database::begin(const QString& table)
{
    if (m_writing)
        return;
    sqlite3_stmt* st = statement(m_begin, "BEGIN IMMEDIATE");
    if (!st || step(st) != SQLITE_DONE)
        fail(table, Operation::Post, sqlite3_extended_errcode(m_db));
    m_writing = true;
    m_writer = table;
}

void Database::done(std::function<void()> undo)
{
    if (m_transactions > 0) {
        m_undo.push_back(std::move(undo));
        return;
    }
    commitNow();
}

void Database::commitNow()
{
    if (!m_writing)
        return;
    sqlite3_stmt* st = statement(m_commit, "COMMIT");
    if (!st || step(st) != SQLITE_DONE) {
        const DatabaseError e = error(m_writer, Operation::Post, sqlite3_extended_errcode(m_db));
        failed();
        throw e;
    }
    m_writing = false;
    m_writer.clear();
    m_undo.clear();
}

void Database::rollback()
{
    // Some failures (a full disk, an I/O error) end the transaction inside
    // SQLite already; a second ROLLBACK would only fail.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_writing = false;
    m_writer.clear();
}

void Database::failed()
{
    rollback();
    const auto undo = std::move(m_undo);
    m_undo.clear();
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        (*it)();
}

Database::Transaction::Transaction(Database& db) : m_db(db), m_outer(db.m_transactions == 0)
{
    ++m_db.m_transactions;
}

Database::Transaction::~Transaction()
{
    if (!m_outer) {
        --m_db.m_transactions;
        return;
    }
    if (m_db.m_transactions == 0) // committed
        return;
    m_db.m_transactions = 0;
    m_db.failed();
}

void Database::Transaction::commit()
{
    if (!m_outer || m_db.m_transactions == 0)
        return;
    m_db.m_transactions = 0;
    m_db.commitNow();
}

} // namespace tables
