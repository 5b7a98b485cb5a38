/*
 * Puts SQLite connections and prepared statements behind Qt types. A connection lends out a
 * compiled statement for a piece of SQL; the SqlStatement holding it binds, steps and reads, and
 * its destructor gives it back for the next caller with the same text. Failures in preparing,
 * stepping and executing leave their message on the connection, which therefore has to outlive its
 * statements. Opening a connection also registers the SQL functions that fold text and read bound
 * row collections.
 */
#include "platform/photos/internal/Sql.h"

#include "platform/photos/internal/RowSet.h"
#include "platform/photos/internal/RowValues.h"
#include "platform/photos/internal/TextFolding.h"

#include <sqlite3.h>

namespace PhotosInternal {

namespace {

QString argumentText(sqlite3_value* value)
{
    // The text is fetched before its length is asked for, because fetching may convert the value
    // and the length has to be that of the UTF-8 form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(value));
}

// mv_fold(text [, options]): the case- and diacritic-folded form of a text (see TextFolding.h).
void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const int options = argc > 1 ? sqlite3_value_int(argv[1]) : FoldAll;
    const QByteArray folded = foldForComparison(argumentText(argv[0]), options).toUtf8();
    // The folded bytes die with this call, so SQLite is told to make its own copy.
    sqlite3_result_text(context, folded.constData(), folded.size(), SQLITE_TRANSIENT);
}

// mv_like(pattern, text, options): LIKE with '*' and '?' wildcards over folded texts.
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // A null pattern or text counts as no match and gives 0, where SQL's own LIKE would give null.
    if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int(context, likeMatches(argumentText(argv[0]), argumentText(argv[1]), sqlite3_value_int(argv[2])));
}

} // namespace

SqlStatement::SqlStatement(SqlStatement&& other) noexcept : m_connection(other.m_connection), m_stmt(other.m_stmt)
{
    // Leaves the source empty, so that its destructor does not give the same statement back a
    // second time.
    other.m_stmt = nullptr;
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far goes back to its own connection before m_connection is
        // overwritten. Without the check for self-assignment this would give away the very
        // statement to be kept.
        release();
        m_connection = other.m_connection;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

SqlStatement::~SqlStatement() { release(); }

void SqlStatement::release()
{
    if (!m_stmt)
        return;
    // A statement left in the middle of its rows would keep its read open while it lies in the
    // cache.
    sqlite3_reset(m_stmt);
    // Resetting keeps the bindings, so they are cleared separately: the next user of this SQL must
    // not inherit old values, nor pointers to row sets that may be gone by then. This also frees
    // the Reader made for bound row values.
    sqlite3_clear_bindings(m_stmt);
    m_connection->giveBack(m_stmt);
    m_stmt = nullptr;
}

SqlStatement& SqlStatement::bind(int index, qint64 value)
{
    // A statement that failed to prepare is empty, and binding to it does nothing. Calls can thus
    // be chained unchecked, and the failure shows when next() or exec() returns false. Parameters
    // count from 1, result columns from 0.
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, double value)
{
    if (m_stmt)
        sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, const QString& value)
{
    if (m_stmt) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    return *this;
}

SqlStatement& SqlStatement::bindNull(int index)
{
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
    return *this;
}

SqlStatement& SqlStatement::bindBlob(int index, const QByteArray& value)
{
    if (m_stmt)
        sqlite3_bind_blob(m_stmt, index, value.constData(), value.size(), SQLITE_TRANSIENT);
    return *this;
}

// False means either the end of the rows or a failure. Only a failure writes the connection's last
// error, and an older message is not cleared here.
bool SqlStatement::next()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_connection->setLastErrorFromDatabase();
    return false;
}

bool SqlStatement::exec()
{
    if (!m_stmt)
        return false;
    int rc;
    // Rows are stepped over unread, so a statement that returns some still runs to its end.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE) {
        // The message is taken before the reset, while it still belongs to the failed step.
        m_connection->setLastErrorFromDatabase();
        sqlite3_reset(m_stmt);
        return false;
    }
    // Ready to run again with its bindings intact, so a loop needs to bind only what changes.
    sqlite3_reset(m_stmt);
    return true;
}

void SqlStatement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

// The readers from here on do not check for an empty statement and need a current row, so they may
// be called only after next() returned true.
bool SqlStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
qint64 SqlStatement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double SqlStatement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QString SqlStatement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // NULL gives a null QString; optionalText is the one to use where NULL and empty text must be
    // told apart.
    if (!bytes)
        return {};
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
}

std::optional<QString> SqlStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<qint64> SqlStatement::optionalInt64(int column) const
{
    // The type is tested first because SQLite reads a NULL as 0, which would look like a real
    // value.
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

std::optional<double> SqlStatement::optionalReal(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

QByteArray SqlStatement::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    // Copies the bytes, since SQLite's buffer is good only until the statement moves on. For NULL
    // and for an empty blob the pointer is null and the length 0, giving an empty array.
    return QByteArray(bytes, sqlite3_column_bytes(m_stmt, column));
}

namespace {

constexpr const char* kRowsPointerType = "mv_rows";

void inRowsFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    // Null unless the argument was bound by bindRows under this type name; the answer is then 0,
    // as if the set were empty.
    const auto* rows = static_cast<const RowSet*>(sqlite3_value_pointer(arguments[0], kRowsPointerType));
    sqlite3_result_int(context, rows && rows->contains(sqlite3_value_int64(arguments[1])) ? 1 : 0);
}

constexpr const char* kRowListPointerType = "mv_row_list";

void rowAtFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* rows = static_cast<const std::vector<qint64>*>(sqlite3_value_pointer(arguments[0], kRowListPointerType));
    const sqlite3_int64 index = sqlite3_value_int64(arguments[1]);
    // Positions count from 0. One outside the list gives null, as does an argument that is not a
    // bound row list.
    if (!rows || index < 0 || size_t(index) >= rows->size())
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, (*rows)[size_t(index)]);
}

} // namespace

// Binds the address without copying, and without a destructor for SQLite to call: the vector has
// to stay alive and in place until the parameter is bound anew or the statement is released. The
// cast only suits SQLite's signature, as rowAtFunction reads the list as const.
SqlStatement& SqlStatement::bindRowList(int index, const std::vector<qint64>& rows)
{
    if (m_stmt)
        sqlite3_bind_pointer(m_stmt, index, const_cast<std::vector<qint64>*>(&rows), kRowListPointerType, nullptr);
    return *this;
}

SqlStatement& SqlStatement::bindRows(int index, const RowSet& rows)
{
    // Bound by address like a row list, with the same demand on the lifetime of the set.
    if (m_stmt)
        sqlite3_bind_pointer(m_stmt, index, const_cast<RowSet*>(&rows), kRowsPointerType, nullptr);
    return *this;
}

SqlStatement& SqlStatement::bindRowValues(int index, const RowValues& values)
{
    if (m_stmt)
        PhotosInternal::bindRowValues(m_stmt, index, values);
    return *this;
}

std::unique_ptr<SqlConnection> SqlConnection::open(const QString& path, bool create, bool readOnly, QString* error)
{
    sqlite3* db = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // Turns off SQLite's own locking of the connection, so two threads must not use it at the same
    // time.
    flags |= SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails. It carries the message and
        // still has to be closed; it is null only when there was no memory for it.
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another connection's lock is waited for up to ten seconds before a statement fails as busy.
    sqlite3_busy_timeout(db, 10000);
    // The text functions depend on their arguments alone, so SQLite may reuse a result. Those
    // reading bound pointers are registered without that promise.
    const int functionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "mv_fold", 1, functionFlags, nullptr, foldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "mv_fold", 2, functionFlags, nullptr, foldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "mv_like", 3, functionFlags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "mv_in_rows", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, inRowsFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "mv_row_at", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, rowAtFunction, nullptr,
                               nullptr, nullptr);
    registerRowValueFunctions(db);
    return std::unique_ptr<SqlConnection>(new SqlConnection(db));
}

SqlConnection::~SqlConnection()
{
    // m_sqlOf knows the lent statements as well as the cached ones. All have to be finalised
    // first, because sqlite3_close refuses to close a connection that still has statements.
    for (auto& [statement, text] : m_sqlOf)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

SqlStatement SqlConnection::prepare(const char* sql) { return prepare(std::string(sql)); }

SqlStatement SqlConnection::prepare(const std::string& sql)
{
    auto found = m_cache.find(sql);
    if (found != m_cache.end()) {
        sqlite3_stmt* statement = found->second;
        // Out of the cache while in use, so two callers with the same SQL get separate statements
        // instead of resetting each other's.
        m_cache.erase(found);
        return SqlStatement(this, statement);
    }
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in the text is compiled and the rest is ignored; scripts of several
    // go through execute().
    if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        setLastErrorFromDatabase();
        return SqlStatement();
    }
    // giveBack needs the text to file the statement under, and the destructor needs the entry to
    // finalise it.
    m_sqlOf[statement] = sql;
    return SqlStatement(this, statement);
}

void SqlConnection::giveBack(sqlite3_stmt* statement)
{
    auto sql = m_sqlOf.find(statement);
    // A second statement of the same text in use at once is finalised rather than cached twice.
    if (sql == m_sqlOf.end() || m_cache.count(sql->second)) {
        if (sql != m_sqlOf.end())
            m_sqlOf.erase(sql);
        // Its entry in m_sqlOf is gone by now, so the destructor will not finalise it again.
        sqlite3_finalize(statement);
        return;
    }
    m_cache.emplace(sql->second, statement);
}

// Runs all statements in the text and stops at the first failure. Those before it keep their
// effect unless the caller has put them in a transaction.
bool SqlConnection::execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(message ? message : "unknown error");
        // SQLite allocated the message, so it has to be freed by SQLite, after the copy above.
        sqlite3_free(message);
        return false;
    }
    return true;
}

qint64 SqlConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
// Counts the rows of the latest INSERT, UPDATE or DELETE itself, without those its triggers
// changed.
int SqlConnection::changes() const { return sqlite3_changes(m_db); }
void SqlConnection::setLastErrorFromDatabase() { m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db)); }

} // namespace PhotosInternal
