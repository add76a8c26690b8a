#pragma once
#include "tables/Error.h"
#include "tables/Schema.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tables {

// The shared database of one data folder, and the one connection a program
// holds to it for all its tables. It owns what every table would otherwise
// repeat: where the file is, the write-ahead-log set-up, the fallback for a
// folder nobody can write, the operator's messages, and the transactions
// that let several posts commit as one.
class Database {
public:
    // How long a connection waits for another program's write before failing.
    static constexpr int busyTimeoutMs = 5000;
    // What was being done when a table failed; its label goes into the
    // operator's message, and a failing post gets its own advice.
    enum class Operation { Open, Read, Edit, Post, FieldAccess, FieldWrite };

    explicit Database(QString folder);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The database file of a data folder's database folder: the only place
    // its name is joined to a folder.
    static QString pathIn(const QString& folder);
    // Connections opened from now on keep the file in rollback-journal mode
    // (switching a write-ahead-log file back). Only for measuring what the
    // log saves; the programs never call it.
    static void useRollbackJournal(bool on);

    const QString& folder() const { return m_folder; }
    QString path() const;

    // The connection, opened (or opened afresh when the file at the path was
    // replaced, or the one held can only read) for `table`, whose name the
    // errors carry. Inside a write transaction the one held is kept.
    sqlite3* connect(const QString& table);
    sqlite3* handle() const { return m_db; }
    // Changes whenever a new connection replaces the one held: statements
    // prepared on an older one must be prepared again.
    unsigned generation() const { return m_generation; }
    // Before a write: a connection that could only read is replaced by a
    // writable one when the file or folder has become writable since.
    void preferWritable();

    [[noreturn]] void fail(const QString& table, Operation op, int rc) const;
    // The message fail() throws, for a caller that must clean up first.
    DatabaseError error(const QString& table, Operation op, int rc) const;
    static QString label(Operation op);

    // A table's write: begin() opens a write transaction unless one of a
    // Transaction is open already; done() commits it, or, inside a
    // Transaction, leaves it for the Transaction's commit and keeps `undo`
    // to put the table back should it roll back; failed() rolls back what
    // the transaction wrote and puts every table that wrote in it back.
    void begin(const QString& table);
    void done(std::function<void()> undo);
    void failed();

    // Several posts committed as one: both records or neither. A Transaction
    // made while another is running joins it; only the outermost commits.
    // A write that fails rolls back what the transaction held so far (the
    // tables keep their edits, in edit state), and a later write starts
    // afresh. Destroyed without commit(), it rolls back.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Throws DatabaseError when the commit fails; then nothing is stored.
        void commit();

    private:
        Database& m_db;
        bool m_outer;
    };

    // The folder of the automatic and default backups: <root>/backup beside
    // the database folder <root>/sa.
    QString backupFolder() const;
    // A consistent copy of the database to `file` (replaced whole or not at
    // all, private to its owner), taken through SQLite's online backup while
    // other programs read and write, and checked before it is kept.
    void backupTo(const QString& file);
    // The same into backupFolder() under the time's name; returns the file.
    QString backupNow();
    // The day's backup when closing: none when one of today is there; the
    // newest `keep` backups kept and older ones removed.
    std::optional<QString> dailyBackup(int keep = 14);
    // The day's backup of a closing window, which must close whatever
    // happens: a failure is kept in the data folder and told by
    // takeBackupFailure() at the next start.
    void closingBackup() noexcept;
    // Why the last automatic backup failed, once; nothing when it did not.
    std::optional<QString> takeBackupFailure();
    // Puts `file` in place of the database after checking it is one of
    // ours; the database it replaces is kept in backupFolder() first.
    // Returns that backup (empty when there was no database). Nothing may
    // hold the database meanwhile: the caller holds the desk's lock.
    QString restoreFrom(const QString& file);
    // Why `file` is not a database of ours, or nothing when it is.
    static std::optional<QString> refusalOf(const QString& file);

    // Creates the database of `folder` with the three tables, empty, and
    // runs `fill` on it before it appears under its name: complete or not at
    // all, in write-ahead-log mode, private to its owner. False, changing
    // nothing, when it exists already.
    static bool create(const QString& folder, const std::function<void(Database&)>& fill);

private:
    Database(QString folder, QString file);
    void disconnect();
    sqlite3_stmt* statement(sqlite3_stmt*& stmt, const char* sql);
    bool folderReadOnly() const;
    bool fileReadOnly() const;
    int readOnlySnapshot();
    void rollback();
    void commitNow();

    QString m_folder;
    QString m_file; // empty: the data folder's database
    sqlite3* m_db = nullptr;
    unsigned m_generation = 0;
    std::pair<unsigned long long, unsigned long long> m_fileId{}; // device, inode
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    int m_transactions = 0; // Transaction objects alive
    bool m_writing = false; // a write transaction is open
    QString m_writer;       // the first table that wrote in it, for messages
    std::vector<std::function<void()>> m_undo;
};

} // namespace tables
