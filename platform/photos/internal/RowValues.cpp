/*
 * Column values of many rows are packed into byte strings here and handed back to SQL statements.
 * The Builder encodes the columns of each row, looks the bytes up in a hash table and stores them
 * only if they are new, and finish() then gives the result away. To use it in SQL, bindRowValues
 * attaches a small Reader to a parameter, and the two registered functions find a row through it
 * and decode the wanted column. Encoder and decoder share one layout and have to change together.
 */
#include "platform/photos/internal/RowValues.h"

#include "platform/photos/internal/Sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace PhotosInternal {

namespace {

// The byte in front of each column. Integer and Real are followed by eight bytes, Text and Blob by
// a four-byte length and the content, Null by nothing.
enum Tag : char { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

void putBytes(std::string& out, const void* bytes, size_t length) { out.append(static_cast<const char*>(bytes), length); }

// Appends one column in the machine's own byte order: integer 5 takes 9 bytes, the text "abc"
// takes 1 + 4 + 3 = 8. As the tag is part of the bytes, integer 5 and real 5.0 count as different
// values.
void encodeColumn(std::string& out, sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        out.push_back(Integer);
        putBytes(out, &value, sizeof value);
        break;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        out.push_back(Real);
        putBytes(out, &value, sizeof value);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const bool text = sqlite3_column_type(statement, column) == SQLITE_TEXT;
        const void* bytes = text ? static_cast<const void*>(sqlite3_column_text(statement, column))
                                 : sqlite3_column_blob(statement, column);
        // Asked for after the text or blob has been fetched, so that the length is that of the
        // UTF-8 form and not of another encoding.
        const uint32_t length = uint32_t(sqlite3_column_bytes(statement, column));
        out.push_back(text ? Text : Blob);
        putBytes(out, &length, sizeof length);
        // SQLite returns a null pointer for an empty blob, so nothing is appended then.
        if (length)
            putBytes(out, bytes, length);
        break;
    }
    default:
        out.push_back(Null);
        break;
    }
}

// Gives the SQL function the encoded column `column` of `value`.
void resultColumn(sqlite3_context* context, std::string_view value, int column)
{
    // There is no table of column positions, so the columns before the wanted one are stepped over
    // by their lengths. Counting starts at 0, and a column past the last gives null.
    size_t at = 0;
    for (int k = 0;; ++k) {
        if (at >= value.size()) {
            sqlite3_result_null(context);
            return;
        }
        const char tag = value[at++];
        size_t length = 0;
        if (tag == Integer || tag == Real)
            length = 8;
        else if (tag == Text || tag == Blob) {
            uint32_t stored = 0;
            // Values follow each other without padding, so numbers are copied out rather than read
            // through a pointer that may be misaligned.
            std::memcpy(&stored, value.data() + at, sizeof stored);
            at += sizeof stored;
            length = stored;
        }
        if (k < column) {
            at += length;
            continue;
        }
        switch (tag) {
        case Integer: {
            sqlite3_int64 number = 0;
            std::memcpy(&number, value.data() + at, sizeof number);
            sqlite3_result_int64(context, number);
            return;
        }
        case Real: {
            double number = 0;
            std::memcpy(&number, value.data() + at, sizeof number);
            sqlite3_result_double(context, number);
            return;
        }
        case Text:
            sqlite3_result_text(context, value.data() + at, int(length), SQLITE_TRANSIENT);
            return;
        case Blob:
            sqlite3_result_blob(context, value.data() + at, int(length), SQLITE_TRANSIENT);
            return;
        default:
            sqlite3_result_null(context);
            return;
        }
    }
}

// SQLite hands a bound pointer back only to a caller naming the same type, so binding and reading
// have to use this one string.
constexpr const char* kValuesPointerType = "mv_row_values";

// What a statement reads through: the values and where the last row was found.
struct Reader {
    const RowValues* values = nullptr;
    qint64 hint = 0;
};

// The index of the row in the bound values, or -1.
qint64 lookUp(sqlite3_value** arguments)
{
    // Null when the argument was not bound by bindRowValues, in which case the row counts as
    // absent.
    auto* reader = static_cast<Reader*>(sqlite3_value_pointer(arguments[0], kValuesPointerType));
    if (!reader || !reader->values)
        return -1;
    const qint64 index = reader->values->indexOf(sqlite3_value_int64(arguments[1]), reader->hint);
    // The position survives from call to call within one binding, which makes ascending lookups
    // quick. A miss leaves it where it was.
    if (index >= 0)
        reader->hint = index;
    return index;
}

void rowValueFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const qint64 index = lookUp(arguments);
    if (index < 0) {
        sqlite3_result_null(context);
        return;
    }
    // Not null here, since lookUp returns an index only after finding a reader with values.
    auto* reader = static_cast<Reader*>(sqlite3_value_pointer(arguments[0], kValuesPointerType));
    resultColumn(context, reader->values->valueAt(size_t(index)), sqlite3_value_int(arguments[2]));
}

// Tells a row that is absent from one whose column is null, which mv_row_value answers alike.
void hasRowFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_result_int(context, lookUp(arguments) >= 0 ? 1 : 0);
}

} // namespace

RowSet RowValues::rowSet() const
{
    RowSet set;
    if (m_rows.empty())
        return set;
    // One pass into a bitmap; the set keeps the cheaper form.
    const qint64 base = m_rows.front() - (((m_rows.front() % 64) + 64) % 64);
    // The base is a multiple of 64, so fromBits takes the words as they are. Rows from 100 to 200
    // give base 64 and (200 - 64) / 64 + 1 = 3 words.
    std::vector<std::uint64_t> bits(size_t((m_rows.back() - base) / 64 + 1), 0);
    for (qint64 row : m_rows)
        bits[size_t((row - base) / 64)] |= std::uint64_t(1) << ((row - base) % 64);
    return RowSet::fromBits(base, std::move(bits));
}

qint64 RowValues::indexOf(qint64 row, qint64 hint) const
{
    const qint64 n = qint64(m_rows.size());
    if (n == 0)
        return -1;
    // Any hint is accepted, even a negative one or one past the end; it affects the speed and not
    // the answer.
    hint = std::clamp<qint64>(hint, 0, n - 1);
    // The next few rows after the hint first: statements walk the rows in ascending order.
    if (m_rows[size_t(hint)] <= row) {
        // At most eight rows are tried, the hinted one included. A larger row proves the wanted
        // one absent, as the rows ascend; if neither turns up, the binary search below decides.
        for (qint64 i = hint; i < std::min(n, hint + 8); ++i) {
            if (m_rows[size_t(i)] == row)
                return i;
            if (m_rows[size_t(i)] > row)
                return -1;
        }
    }
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    return found != m_rows.end() && *found == row ? qint64(found - m_rows.begin()) : -1;
}

// `index` must be below size(). The view points into m_bytes and lasts only as long as this object
// keeps its bytes unchanged.
std::string_view RowValues::valueAt(size_t index) const
{
    const uint32_t value = m_valueOf[index];
    return std::string_view(m_bytes).substr(size_t(m_offsets[value]), size_t(m_offsets[value + 1] - m_offsets[value]));
}

RowValues::Builder::Builder(int columns) : m_values(std::make_unique<RowValues>())
{
    m_values->m_columns = columns;
    // The leading 0 gives m_offsets one entry more than there are values, so that the end of value
    // i can be read at i + 1.
    m_values->m_offsets.push_back(0);
    // The size has to stay a power of two, because slots are found by masking with size - 1.
    m_table.assign(64, 0);
}

RowValues::Builder::~Builder() = default;

void RowValues::Builder::grow()
{
    std::vector<uint32_t> table(m_table.size() * 2, 0);
    const size_t mask = table.size() - 1;
    // Hashes are not stored, so each value is hashed again from its bytes. The values are known to
    // differ, so a free slot is all that is looked for.
    for (size_t value = 0; value < m_values->distinctValues(); ++value) {
        const std::string_view bytes(m_values->m_bytes.data() + m_values->m_offsets[value],
                                     size_t(m_values->m_offsets[value + 1] - m_values->m_offsets[value]));
        size_t slot = std::hash<std::string_view>()(bytes) & mask;
        while (table[slot])
            slot = (slot + 1) & mask;
        table[slot] = uint32_t(value + 1);
    }
    m_table = std::move(table);
}

uint32_t RowValues::Builder::intern(const std::string& encoded)
{
    const std::string_view wanted(encoded);
    const size_t mask = m_table.size() - 1;
    size_t slot = std::hash<std::string_view>()(wanted) & mask;
    // Linear probing ends at a free slot, and one exists because the table is kept at most half
    // full: the 33rd value in 64 slots makes it grow to 128.
    for (; m_table[slot]; slot = (slot + 1) & mask) {
        const uint32_t value = m_table[slot] - 1;
        const std::string_view bytes(m_values->m_bytes.data() + m_values->m_offsets[value],
                                     size_t(m_values->m_offsets[value + 1] - m_values->m_offsets[value]));
        if (bytes == wanted)
            return value;
    }
    // Taken before m_offsets grows, since distinctValues() is computed from its length.
    const uint32_t value = uint32_t(m_values->distinctValues());
    m_values->m_bytes += encoded;
    m_values->m_offsets.push_back(m_values->m_bytes.size());
    m_table[slot] = value + 1;
    // At most half full.
    if (m_values->distinctValues() * 2 > m_table.size())
        grow();
    return value;
}

bool RowValues::Builder::addRow(const SqlStatement& read)
{
    sqlite3_stmt* statement = read.handle();
    const qint64 row = sqlite3_column_int64(statement, 0);
    // Checked before anything is stored, so a refused row leaves the builder as it was. The order
    // is what indexOf's searches depend on.
    if (!m_values->m_rows.empty() && row <= m_values->m_rows.back())
        return false;
    m_encoded.clear();
    // Column 0 is the row id, so statement column 1 becomes column 0 for mv_row_value.
    for (int column = 1; column <= m_values->m_columns; ++column)
        encodeColumn(m_encoded, statement, column);
    m_values->m_rows.push_back(row);
    m_values->m_valueOf.push_back(intern(m_encoded));
    return true;
}

// Spends the builder: its values are moved out and its table is emptied, so no row may be added
// afterwards.
RowValues RowValues::Builder::finish()
{
    m_table = {};
    m_values->m_rows.shrink_to_fit();
    m_values->m_valueOf.shrink_to_fit();
    m_values->m_bytes.shrink_to_fit();
    m_values->m_offsets.shrink_to_fit();
    return std::move(*m_values);
}

// SQLite keeps functions per connection, so this has to run for each one; SqlConnection::open does
// it.
void registerRowValueFunctions(sqlite3* db)
{
    sqlite3_create_function_v2(db, "mv_row_value", 3, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, rowValueFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "mv_has_row", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, hasRowFunction, nullptr,
                               nullptr, nullptr);
}

// SQLite takes over the Reader and deletes it through the callback when the parameter is bound
// anew or cleared or the statement is finalised. The values themselves are only pointed to. Each
// binding starts with a hint of 0.
void bindRowValues(sqlite3_stmt* statement, int index, const RowValues& values)
{
    auto reader = std::make_unique<Reader>();
    reader->values = &values;
    sqlite3_bind_pointer(statement, index, reader.release(), kValuesPointerType,
                         [](void* pointer) { delete static_cast<Reader*>(pointer); });
}

} // namespace PhotosInternal
