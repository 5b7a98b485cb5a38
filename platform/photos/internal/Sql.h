#pragma once

// A thin layer over SQLite: connections with a cache of prepared statements, and statements that only ever bind
// values (SQL text is always a constant or assembled from allow-listed fragments).

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace PhotosInternal {

class SqlConnection;
class RowSet;
class RowValues;

class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(SqlConnection* connection, sqlite3_stmt* statement) : m_connection(connection), m_stmt(statement) { }
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    ~SqlStatement(); // resets and returns a cached statement

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt* handle() const { return m_stmt; }

    SqlStatement& bind(int index, qint64 value);
    SqlStatement& bind(int index, int value) { return bind(index, qint64(value)); }
    SqlStatement& bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    SqlStatement& bind(int index, double value);
    SqlStatement& bind(int index, const QString& value);
    SqlStatement& bindNull(int index);
    SqlStatement& bindBlob(int index, const QByteArray& value);
    // Binds a set of rows for the SQL function mv_in_rows(set, id), which tells whether the set holds the row; the
    // set must outlive the statement's run.
    SqlStatement& bindRows(int index, const RowSet& rows);
    // Binds a list of rows for the SQL function mv_row_at(list, i), which gives the row at index i (null past the
    // end); the list must outlive the statement's run.
    SqlStatement& bindRowList(int index, const std::vector<qint64>& rows);
    // Binds rows' values for the SQL functions mv_row_value(values, id, column) and mv_has_row(values, id)
    // (RowValues.h); the values must outlive the statement's run.
    SqlStatement& bindRowValues(int index, const RowValues& values);
    template <class T> SqlStatement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Steps once: true when a row is available. Errors are recorded on the connection.
    bool next();
    // Runs to completion: true on success.
    bool exec();
    void reset();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    int int32(int column) const { return int(int64(column)); }
    double real(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::optional<qint64> optionalInt64(int column) const;
    std::optional<double> optionalReal(int column) const;
    QByteArray blob(int column) const;

private:
    void release();
    SqlConnection* m_connection = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

class SqlConnection {
public:
    // Opens (and with `create`, creates) the database at `path`. `error` says why when it fails.
    static std::unique_ptr<SqlConnection> open(const QString& path, bool create, bool readOnly, QString* error);
    ~SqlConnection();

    // A statement from the cache (prepared once per connection); invalid when the text does not compile.
    SqlStatement prepare(const char* sql);
    SqlStatement prepare(const std::string& sql);
    // Runs statements without results (schema, pragmas, BEGIN/COMMIT).
    bool execute(const char* sql);

    qint64 lastInsertRowId() const;
    int changes() const;
    QString lastError() const { return m_lastError; }
    void clearLastError() { m_lastError.clear(); }
    void setLastErrorFromDatabase();
    sqlite3* handle() const { return m_db; }

private:
    friend class SqlStatement;
    explicit SqlConnection(sqlite3* db) : m_db(db) { }
    void giveBack(sqlite3_stmt* statement);

    sqlite3* m_db = nullptr;
    QString m_lastError;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache; // prepared and free
    std::unordered_map<sqlite3_stmt*, std::string> m_sqlOf;  // every live statement
};

} // namespace PhotosInternal
