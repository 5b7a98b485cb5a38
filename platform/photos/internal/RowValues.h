#pragma once

#include "platform/photos/internal/RowSet.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace PhotosInternal {

class SqlStatement;

// The values some columns of many rows had, kept compactly: the rows ascending, and per row the index of its value
// among the distinct values, which are stored once each, encoded back to back. A million photos without a title cost
// some twelve bytes each; a million distinct titles their text and sixteen bytes each. Read from any thread once made.
class RowValues {
public:
    int columns() const { return m_columns; }
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    size_t distinctValues() const { return m_offsets.empty() ? 0 : m_offsets.size() - 1; }
    const std::vector<qint64>& rows() const { return m_rows; }
    // The rows as a set.
    RowSet rowSet() const;
    // Where `row` is among the rows; -1 when it is not one of them. `hint` is where the search starts (the caller's
    // last answer): rows asked for in ascending order are found in a step each.
    qint64 indexOf(qint64 row, qint64 hint = 0) const;
    // The encoded value of the row at `index`.
    std::string_view valueAt(size_t index) const;

    // Made from the rows a statement returns, in ascending order of their id (the first column); the following
    // `columns` columns are the values.
    class Builder {
    public:
        explicit Builder(int columns);
        ~Builder();
        // False when the row is not above the last one added.
        bool addRow(const SqlStatement& read);
        RowValues finish();

    private:
        uint32_t intern(const std::string& encoded);
        void grow();
        std::unique_ptr<RowValues> m_values; // a nested class cannot hold its enclosing one
        std::vector<uint32_t> m_table; // open addressing over the distinct values: index + 1, 0 free
        std::string m_encoded;
    };

private:
    int m_columns = 0;
    std::vector<qint64> m_rows;
    std::vector<uint32_t> m_valueOf;  // per row
    std::string m_bytes;              // the distinct values, encoded back to back
    std::vector<uint64_t> m_offsets;  // value i is m_bytes[m_offsets[i], m_offsets[i + 1])
};

// The SQL side: mv_row_value(values, id, column) gives the row's value of that column (null when the row is not one
// of them) and mv_has_row(values, id) whether it is one; the values are bound with SqlStatement::bindRowValues.
void registerRowValueFunctions(sqlite3* db);
// Binds `values` to parameter `index` of `statement` for the functions above; the values must outlive the run.
void bindRowValues(sqlite3_stmt* statement, int index, const RowValues& values);

} // namespace PhotosInternal
