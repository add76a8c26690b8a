/*
 * Keeps one working record of a named table in the shared database: the row with the lowest rowid,
 * or a new row when the table is empty. Opening connects, lists the table's columns, checks them
 * against any typed field list, prepares a SELECT, UPDATE and INSERT over those fields in one
 * fixed order, and reads the record into the Field values and into a saved copy. Field writes
 * report back through fieldWritten; post runs the updaters, skips an unchanged Edit, and writes
 * inside the database's begin/done/failed calls, with an undo for a rollback. Close parks the
 * fields and keeps the statements; the next open reuses them if the connection generation and
 * schema are unchanged, and otherwise rebuilds everything.
 */
#include "tables/Table.h"
#include "tables/Error.h"
#include "tables/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <sqlite3.h>

namespace tables {

namespace {
// Identifiers come only from the schema or from the database's own table
// description, and are always quoted; values are always bound.
QByteArray quoted(const QString& identifier)
{
    // Doubles each embedded quote, so a"b becomes "a""b".
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return (u'"' + q + u'"').toUtf8();
}

// A field the programs need is not in the table: the file was not made by
// harunire-initdb, or by an older one.
DatabaseError missingField(const QString& table, const QString& field)
{
    return DatabaseError(QStringLiteral("表「%1」に項目「%2」がありません。"
                                        "harunire-initdb で作成したデータフォルダを指定してください。")
                             .arg(table, field));
}
} // namespace

Table::Table(Database& database, QString name, QObject* parent)
    : QObject(parent), m_database(&database), m_name(std::move(name))
{
}

// m_ownDatabase is declared before m_database, so it already exists when its pointer is taken
// here.
Table::Table(const QString& folder, QString name, QObject* parent)
    : QObject(parent), m_ownDatabase(std::make_unique<Database>(folder)), m_database(m_ownDatabase.get()),
      m_name(std::move(name))
{
}

Table::~Table()
{
    // Runs before the members are destroyed, so an owned Database's connection is still open while
    // its statements are finalized.
    finalizeStatements();
}

void Table::setFieldDefs(std::span<const FieldDef> defs)
{
    // Applied on the next fresh load only; a resumed parked field list is not checked again.
    m_typedDefs.assign(defs.begin(), defs.end());
}

void Table::fail(Operation op, int rc) const
{
    m_database->fail(m_name, op, rc);
}

void Table::requireActive(Operation op) const
{
    if (m_state == State::Inactive)
        throw DatabaseError(
            QStringLiteral("表「%1」が開いていないため%2できません。").arg(m_name, Database::label(op)));
}

void Table::open()
{
    if (isActive())
        return;
    // Connecting may replace the connection and bump the generation, so the generation is compared
    // only after this call.
    m_database->connect(m_name);
    if (m_generation == m_database->generation() && resumeParked()) {
        m_state = State::Browse;
        emit changed(nullptr);
        return;
    }
    finalizeStatements();
    m_generation = m_database->generation();
    try {
        loadFields();
        prepareStatements();
        readRecord();
        indexFields();
    } catch (...) {
        finalizeStatements();
        m_fields.clear();
        m_fieldIndex.clear();
        throw;
    }
    m_state = State::Browse;
    emit changed(nullptr);
}

// Another table's open may have replaced the connection (a file made
// writable, or replaced, since): the statements follow it.
void Table::prepareIfReconnected()
{
    // Post calls this after preferWritable, which may swap the connection; the field list is kept
    // and only the statements are rebuilt.
    if (m_generation == m_database->generation())
        return;
    finalizeStatements();
    m_generation = m_database->generation();
    prepareStatements();
}

// The parked connection serves again only while the file is the one it was
// opened on and nobody changed the schema the field list was checked against;
// anything else, an error included, takes a fresh open. A schema change makes
// SQLite recompile the record's SELECT before running it, which it counts:
// that tells us without a query of our own.
bool Table::resumeParked()
{
    if (m_parkedFields.empty())
        return false;
    m_fields = std::move(m_parkedFields);
    m_parkedFields.clear();
    // Calling with the reset flag returns the counter and zeroes it. The call after readRecord
    // therefore counts only re-prepares caused by that read.
    sqlite3_stmt_status(m_select, SQLITE_STMTSTATUS_REPREPARE, 1);
    bool sameSchema = false;
    try {
        // A DatabaseError from the read also counts as a changed schema, so the caller falls back
        // to a fresh open.
        readRecord();
        sameSchema = sqlite3_stmt_status(m_select, SQLITE_STMTSTATUS_REPREPARE, 1) == 0;
    } catch (const DatabaseError&) {
    }
    if (!sameSchema) {
        m_fields.clear();
        return false;
    }
    indexFields();
    return true;
}

void Table::indexFields()
{
    m_fieldIndex.clear();
    m_fieldIndex.reserve(qsizetype(m_fields.size()));
    // The pointers stay valid because m_fields is not resized until it is replaced, and every
    // replacement is followed by a new index.
    for (Field& f : m_fields)
        m_fieldIndex.insert(f.name(), &f);
}

void Table::loadFields()
{
    Stmt info;
    // Yields one row per column in declaration order. No rows means the table does not exist.
    const QByteArray sql = "SELECT name, type FROM pragma_table_info(?1)";
    sqlite3* db = m_database->handle();
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &info.s, nullptr);
    if (rc != SQLITE_OK)
        fail(Operation::Open, sqlite3_extended_errcode(db));
    const QByteArray name = m_name.toUtf8();
    sqlite3_bind_text(info.s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);

    std::vector<FieldDef> columns;
    std::vector<QByteArray> names; // keeps FieldDef::name alive while we build
    std::vector<QString> badTypes;
    while ((rc = sqlite3_step(info.s)) == SQLITE_ROW) {
        // The text returned by sqlite3_column_text is invalid after the next step, so it is
        // copied. Pointers into the copies are taken only after the loop, once names stops
        // growing.
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.s, 0)));
        const QString declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.s, 1)));
        // badTypes runs parallel to columns. An empty entry means the type parsed; otherwise it
        // holds the raw declared text for messages.
        FieldDef def{nullptr, FieldType::Text, 0};
        if (!parseDeclaredType(declared, def.type, def.size))
            badTypes.push_back(declared);
        else
            badTypes.emplace_back();
        columns.push_back(def);
    }
    if (rc != SQLITE_DONE)
        fail(Operation::Open, sqlite3_extended_errcode(db));
    if (columns.empty())
        throw DatabaseError(QStringLiteral("表「%1」がデータベース %2 にありません。"
                                           "harunire-initdb で作成したデータフォルダを指定してください。")
                                .arg(m_name, QDir::toNativeSeparators(m_database->path())));
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].name = names[i].constData();

    m_fields.clear();
    // Gives the type for an error message: the parsed type written back, or the raw text when it
    // did not parse.
    auto declaredOf = [&](size_t i) { return badTypes[i].isEmpty() ? columns[i].declaredType() : badTypes[i]; };
    // Without typed defs, every column is taken in table order, and one unknown type fails the
    // whole open.
    if (m_typedDefs.empty()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!badTypes[i].isEmpty())
                throw DatabaseError(QStringLiteral("表「%1」の項目「%2」の型 %3 は扱えません。")
                                        .arg(m_name, columns[i].qname(), badTypes[i]));
            m_fields.push_back(Field(this, columns[i]));
        }
        return;
    }
    // Fields follow m_typedDefs order, not the table's order, and extra columns are ignored. For
    // defs [氏名, 料金] on columns [個人id, 氏名, 料金], only 氏名 and 料金 are read and written.
    for (const FieldDef& want : m_typedDefs) {
        size_t i = 0;
        while (i < columns.size() && columns[i].qname() != want.qname())
            ++i;
        if (i == columns.size())
            throw missingField(m_name, want.qname());
        if (!badTypes[i].isEmpty() || !(columns[i] == want))
            throw DatabaseError(QStringLiteral("表「%1」の項目「%2」の型が違います（必要な型 %3、実際の型 %4）。")
                                    .arg(m_name, want.qname(), want.declaredType(), declaredOf(i)));
        m_fields.push_back(Field(this, want));
    }
}

void Table::prepareStatements()
{
    QByteArray cols, params, sets;
    int n = 0;
    // For fields a and b this yields: SELECT rowid, "a", "b" ... LIMIT 1; UPDATE ... SET "a" = ?1,
    // "b" = ?2 WHERE rowid = ?3; INSERT ... ("a", "b") VALUES (?1, ?2). UPDATE and INSERT share
    // parameter numbers 1..n.
    for (const Field& f : m_fields) {
        const QByteArray q = quoted(f.name());
        const QByteArray p = '?' + QByteArray::number(++n);
        cols += (n > 1 ? ", " : "") + q;
        params += (n > 1 ? ", " : "") + p;
        sets += (n > 1 ? ", " : "") + q + " = " + p;
    }
    const QByteArray table = quoted(m_name);
    const QByteArray rowParam = '?' + QByteArray::number(n + 1);
    prepare(m_select, "SELECT rowid, " + cols + " FROM " + table + " ORDER BY rowid LIMIT 1");
    prepare(m_update, "UPDATE " + table + " SET " + sets + " WHERE rowid = " + rowParam);
    prepare(m_insert, "INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")");
}

void Table::prepare(sqlite3_stmt*& stmt, const QByteArray& sql)
{
    sqlite3* db = m_database->handle();
    // Marked persistent because these statements live across close and reopen.
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK)
        fail(Operation::Open, sqlite3_extended_errcode(db));
}

void Table::readRecord()
{
    // Resets first in case a previous run stopped midway.
    sqlite3_reset(m_select);
    const int rc = sqlite3_step(m_select);
    // A missing row leaves no rowid, so edit() starts an Insert.
    m_rowid.reset();
    if (rc == SQLITE_ROW) {
        m_rowid = sqlite3_column_int64(m_select, 0);
        int col = 1;
        for (Field& f : m_fields)
            f.m_value = columnValue(f, col++);
    } else if (rc == SQLITE_DONE) {
        for (Field& f : m_fields)
            f.m_value = std::monostate{};
    } else {
        // The error code is read before the reset.
        const int err = sqlite3_extended_errcode(m_database->handle());
        sqlite3_reset(m_select);
        fail(Operation::Read, err);
    }
    // Resets after a successful read, so the finished SELECT does not keep the read open.
    sqlite3_reset(m_select);
    // m_saved is refreshed with each read, so unchanged() compares against what was just read.
    m_saved.clear();
    for (const Field& f : m_fields)
        m_saved.push_back(f.m_value);
}

Field::Value Table::columnValue(const Field& f, int col) const
{
    const int type = sqlite3_column_type(m_select, col);
    // A NULL reads as empty whatever the field type.
    if (type == SQLITE_NULL)
        return std::monostate{};
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_select, col)),
                                 sqlite3_column_bytes(m_select, col));
    };
    auto unreadable = [&]() -> DatabaseError {
        return DatabaseError(QStringLiteral("表「%1」の項目「%2」に読めない値「%3」が入っています。")
                                 .arg(m_name, f.name(), text().left(40)));
    };
    switch (f.type()) {
    case FieldType::Currency:
        if (type == SQLITE_INTEGER)
            return std::int64_t(sqlite3_column_int64(m_select, col));
        throw unreadable();
    case FieldType::SmallInt: {
        if (type != SQLITE_INTEGER)
            throw unreadable();
        const auto v = sqlite3_column_int64(m_select, col);
        // Only 16-bit values are accepted; a stored 40000 is unreadable.
        if (v < -32768 || v > 32767)
            throw unreadable();
        return std::int64_t(v);
    }
    case FieldType::Float:
        // An integer is accepted and widened to double.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(m_select, col);
        throw unreadable();
    case FieldType::Text: return text();
    case FieldType::Date: {
        // Must be TEXT in yyyy-MM-dd form and a real calendar day; a stored impossible day makes
        // the field unreadable.
        const QDate d = QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
        if (type != SQLITE_TEXT || !d.isValid())
            throw unreadable();
        return d;
    }
    }
    // Reached only when the type lies outside the enum.
    throw unreadable();
}

void Table::finalizeStatements()
{
    // Parked fields were checked against these statements, so once the statements are gone they
    // cannot be resumed.
    m_parkedFields.clear();
    for (sqlite3_stmt** s : {&m_select, &m_update, &m_insert}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

void Table::park()
{
    // The index is cleared because its pointers now point into the parked deque. The values are
    // not kept: a resume reads the record again.
    m_parkedFields = std::move(m_fields);
    m_fields.clear();
    m_fieldIndex.clear();
    m_saved.clear();
    m_rowid.reset();
    m_state = State::Inactive;
}

void Table::close()
{
    if (!isActive())
        return;
    park();
    emit changed(nullptr);
}

void Table::reopen()
{
    // Parks without a signal, so boxes see only the one signal from open, or the one emitted on
    // failure.
    if (isActive())
        park();
    try {
        open();
    } catch (...) {
        emit changed(nullptr);
        throw;
    }
}

void Table::edit()
{
    requireActive(Operation::Edit);
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // A table with no row starts an Insert; otherwise editing updates the existing row.
    m_state = m_rowid ? State::Edit : State::Insert;
    emit stateChanged();
}

void Table::bindRecord(sqlite3_stmt* stmt)
{
    // Binding order matches prepareStatements, parameter i for the i-th field. A Date is written
    // as yyyy-MM-dd text, the form columnValue reads back.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int i = 0;
    for (const Field& f : m_fields) {
        ++i;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    sqlite3_bind_null(stmt, i);
                else if constexpr (std::is_same_v<V, double>)
                    sqlite3_bind_double(stmt, i, v);
                else if constexpr (std::is_same_v<V, std::int64_t>)
                    sqlite3_bind_int64(stmt, i, v);
                else if constexpr (std::is_same_v<V, QString>) {
                    const QByteArray u = v.toUtf8();
                    // SQLITE_TRANSIENT is needed because u goes out of scope after the bind.
                    sqlite3_bind_text(stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                } else {
                    const QByteArray u = v.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                    sqlite3_bind_text(stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                }
            },
            f.m_value);
    }
}

void Table::post()
{
    requireActive(Operation::Post);
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Copy: an updater may remove itself (a box being destroyed).
    const auto updaters = m_updaters;
    // An updater may write fields, so all updaters run before the record is compared or written.
    for (const auto& u : updaters)
        u.second();

    // A record nobody changed is already stored: writing it back would cost
    // a transaction, and would overwrite whatever another program stored
    // in the row since we read it.
    if (m_state == State::Edit && unchanged()) {
        m_state = State::Browse;
        emit stateChanged();
        return;
    }
    // Preferring a writable file may reconnect, hence the check that follows.
    m_database->preferWritable();
    prepareIfReconnected();
    // Inside a transaction the record is stored only when it commits; should
    // it roll back, the table goes back to editing what it holds, so the
    // next post stores it.
    auto undo = [self = QPointer<Table>(this), saved = m_saved, rowid = m_rowid, state = m_state] {
        if (!self)
            return;
        self->m_saved = saved;
        self->m_rowid = rowid;
        if (self->isActive() && self->m_state != state) {
            self->m_state = state;
            emit self->stateChanged();
        }
    };
    const auto rowid = m_rowid;
    m_database->begin(m_name);
    try {
        write();
        m_database->done(std::move(undo));
    } catch (...) {
        // Write may already have set m_rowid from an insert that will not survive, so the old
        // rowid is restored.
        m_rowid = rowid;
        m_database->failed();
        throw;
    }
    // Updated only after done. If the transaction later rolls back, undo restores the old copy,
    // unchanged() becomes false, and the next post writes again.
    m_saved.clear();
    for (const Field& f : m_fields)
        m_saved.push_back(f.m_value);
    m_state = State::Browse;
    emit stateChanged();
}

// The working record's UPDATE, or its INSERT when the table was empty or
// the row was deleted behind our back.
void Table::write()
{
    sqlite3* db = m_database->handle();
    bool inserted = false;
    if (m_state == State::Edit) {
        bindRecord(m_update);
        // The rowid is bound to the extra parameter n + 1.
        sqlite3_bind_int64(m_update, int(m_fields.size()) + 1, *m_rowid);
        if (step(m_update) != SQLITE_DONE)
            fail(Operation::Post, sqlite3_extended_errcode(db));
        // Store the record again rather than lose it.
        inserted = sqlite3_changes(db) == 0;
    }
    if (m_state == State::Insert || inserted) {
        bindRecord(m_insert);
        if (step(m_insert) != SQLITE_DONE)
            fail(Operation::Post, sqlite3_extended_errcode(db));
        m_rowid = sqlite3_last_insert_rowid(db);
    }
}

bool Table::unchanged() const
{
    // m_saved always has one value per field, because both are rebuilt together.
    std::size_t i = 0;
    for (const Field& f : m_fields)
        if (!(f.m_value == m_saved[i++]))
            return false;
    return true;
}

Field* Table::findField(const QString& name)
{
    // Returns nullptr for an unknown name, and also while the table is closed, since the index is
    // then empty.
    return m_fieldIndex.value(name, nullptr);
}

Field& Table::fieldByName(const QString& name)
{
    requireActive(Operation::FieldAccess);
    if (Field* f = findField(name))
        return *f;
    throw missingField(m_name, name);
}

void Table::clearFields(std::span<const char* const> names)
{
    // An unknown name throws before any later field in the list is cleared.
    for (const char* name : names)
        fieldByName(name).clear();
}

int Table::addUpdater(Updater fn)
{
    m_updaters.emplace_back(m_nextUpdater, std::move(fn));
    // Ids start at 1 and are never reused, so removing an id affects only its own updater.
    return m_nextUpdater++;
}

void Table::removeUpdater(int id)
{
    std::erase_if(m_updaters, [id](const auto& u) { return u.first == id; });
}

void Table::fieldWritten(const Field& f)
{
    // Passes the field, so boxes can tell this from an open or close, which pass no field.
    emit changed(&f);
}

} // namespace tables
