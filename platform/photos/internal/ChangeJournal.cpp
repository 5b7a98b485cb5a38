/*
 * Packs what a change touched into a short byte record, keeps those records in the change_log
 * table and reads back the ones that other writers left. Writing goes from encodeTouched through
 * the put helpers into appendChangeRecord, which also drops old records. Reading goes from
 * readForeignChanges through decodeTouched and Reader, and merge folds each foreign record into
 * one set. Encoder and decoder share no table of fields, so the order of their calls is the format
 * and both have to change together.
 */
#include "platform/photos/internal/ChangeJournal.h"

#include "platform/photos/internal/Sql.h"

#include <algorithm>
#include <vector>

namespace PhotosInternal {

namespace {

// Format 2 adds the rows whose additional attributes changed; a record without them is written as format 1, which
// builds that know only it read.
constexpr quint8 kFormat = 1;
constexpr quint8 kFormatWithAttributeRows = 2;

// Seven bits per byte, lowest first, with the high bit set while more bytes follow: 300 becomes
// 0xAC 0x02. Testing the value at the end of the loop makes zero take one byte instead of none.
void putNumber(QByteArray& out, quint64 value)
{
    do {
        quint8 byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
}

// Row sets as ascending, delta-coded varints: an import of 100,000 photos takes a few hundred kilobytes.
void putRows(QByteArray& out, const RowSet& rows)
{
    putNumber(out, rows.size());
    qint64 previous = 0;
    for (qint64 row : rows) {
        // Only the distance to the previous row is stored, so rows 5, 7 and 12 are written as 3
        // (the count), 5, 2, 5.
        putNumber(out, quint64(row - previous));
        previous = row;
    }
}

void putText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not characters, because the reader advances by bytes.
    putNumber(out, quint64(utf8.size()));
    out.append(utf8);
}

// A cursor over one record. A failure sticks, so a caller can read field after field and ask
// failed() once at the end. It refers to the bytes without copying them, so they must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) { }
    bool failed() const { return m_failed; }
    quint64 number()
    {
        quint64 value = 0;
        // Shifts 0 to 63 allow ten bytes, enough for 64 bits; a number that still continues after
        // that is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_position >= m_bytes.size()) {
                m_failed = true;
                return 0;
            }
            const quint8 byte = quint8(m_bytes[m_position++]);
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        m_failed = true;
        return 0;
    }
    void rows(RowSet& into)
    {
        const quint64 count = number();
        // A row takes at least one byte, so a count above the record's size cannot be true and is
        // refused before the loop starts.
        if (m_failed || count > quint64(m_bytes.size())) {
            m_failed = true;
            return;
        }
        qint64 row = 0;
        for (quint64 i = 0; i < count && !m_failed; ++i) {
            row += qint64(number());
            into.insert(row);
        }
    }
    QString text()
    {
        const quint64 length = number();
        // Compared with the bytes that are left, which keeps both the int conversion and the read
        // below inside the buffer.
        if (m_failed || length > quint64(m_bytes.size() - m_position)) {
            m_failed = true;
            return {};
        }
        const QString value = QString::fromUtf8(m_bytes.constData() + m_position, int(length));
        m_position += int(length);
        return value;
    }
    bool atEnd() const { return m_position == m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    int m_position = 0;
    bool m_failed = false;
};

void merge(TouchedSets& into, TouchedSets&& from)
{
    // Not known for either side's photos: not known for all of them.
    const bool unknownColumns = (!into.assets.empty() && into.assetColumns == 0)
        || (!from.assets.empty() && from.assetColumns == 0);
    // The test above reads whether each side has photos, so it has to come before the sets are
    // joined.
    into.assets.merge(from.assets);
    into.keywords.merge(from.keywords);
    into.collections.merge(from.collections);
    into.trashedAssets.merge(from.trashedAssets);
    into.deletedKeywords.merge(from.deletedKeywords);
    into.deletedCollections.merge(from.deletedCollections);
    into.assetAttributeUuids.unite(from.assetAttributeUuids);
    into.attributeAssets.merge(from.attributeAssets);
    into.orderChanged = into.orderChanged || from.orderChanged;
    into.everything = into.everything || from.everything;
    // Zero means not known and would vanish in an OR. If one side has photos with flags 1 and the
    // other has photos with 0, the result is 0, not 1. A side without photos does not count as
    // unknown.
    into.assetColumns = unknownColumns ? 0 : into.assetColumns | from.assetColumns;
}

} // namespace

// The column flags are not part of the record, so a decoded one has assetColumns 0, meaning not
// known.
QByteArray encodeTouched(const TouchedSets& touched)
{
    QByteArray out;
    putNumber(out, touched.attributeAssets.empty() ? kFormat : kFormatWithAttributeRows);
    // Bit 0 is the order flag and bit 1 the everything flag, so both together give 3.
    putNumber(out, (touched.orderChanged ? 1 : 0) | (touched.everything ? 2 : 0));
    for (const auto* rows : {&touched.assets, &touched.keywords, &touched.collections, &touched.trashedAssets,
                             &touched.deletedKeywords, &touched.deletedCollections})
        putRows(out, *rows);
    putNumber(out, quint64(touched.assetAttributeUuids.size()));
    for (const QString& uuid : touched.assetAttributeUuids)
        putText(out, uuid);
    if (!touched.attributeAssets.empty())
        putRows(out, touched.attributeAssets);
    return out;
}

std::optional<TouchedSets> decodeTouched(const QByteArray& bytes)
{
    Reader reader(bytes);
    const quint64 format = reader.number();
    if (format != kFormat && format != kFormatWithAttributeRows)
        return std::nullopt;
    TouchedSets touched;
    const quint64 flags = reader.number();
    touched.orderChanged = flags & 1;
    touched.everything = flags & 2;
    for (auto* rows : {&touched.assets, &touched.keywords, &touched.collections, &touched.trashedAssets,
                       &touched.deletedKeywords, &touched.deletedCollections})
        reader.rows(*rows);
    const quint64 count = reader.number();
    // The count needs no limit of its own: each text uses up at least its length byte, so a false
    // count soon runs out of input and ends the loop.
    for (quint64 i = 0; i < count && !reader.failed(); ++i)
        touched.assetAttributeUuids.insert(reader.text());
    if (format == kFormatWithAttributeRows)
        reader.rows(touched.attributeAssets);
    // Bytes left over count as damage too, so a record is taken whole or not at all.
    if (reader.failed() || !reader.atEnd())
        return std::nullopt;
    return touched;
}

bool appendChangeRecord(SqlConnection& db, const QString& writer, const TouchedSets& touched)
{
    auto insert = db.prepare("INSERT INTO change_log (writer, touched) VALUES (?, ?)");
    insert.bind(1, writer).bindBlob(2, encodeTouched(touched));
    if (!insert.exec())
        return false;
    auto prune = db.prepare("DELETE FROM change_log WHERE seq <= ?");
    // With 1500 as the new record's number, everything up to 500 goes and 501 to 1500 stay.
    prune.bind(1, db.lastInsertRowId() - kChangeJournalLength);
    return prune.exec();
}

std::optional<qint64> newestChangeRecord(SqlConnection& db)
{
    auto q = db.prepare("SELECT COALESCE(MAX(seq), 0) FROM change_log");
    // The query gives a row even for an empty table, so no row can only mean an error.
    if (!q.next())
        return std::nullopt;
    return q.int64(0);
}

std::optional<ForeignChanges> readForeignChanges(SqlConnection& db, qint64 after, const QString& self)
{
    ForeignChanges changes;
    changes.newest = after;
    // next() returning false does not tell the end of the rows from an error. The error text
    // decides that after the loop, so an older one must not linger.
    db.clearLastError();
    auto q = db.prepare("SELECT seq, writer, touched FROM change_log WHERE seq > ? ORDER BY seq");
    if (!q.isValid())
        return std::nullopt;
    q.bind(1, after);
    while (q.next()) {
        const qint64 seq = q.int64(0);
        // Pruning removes the oldest records, so a gap shows at the first one read: after record
        // 10, a first record 12 means 11 is gone.
        if (!changes.anyRecord && seq != after + 1)
            changes.lostRecords = true;
        changes.anyRecord = true;
        // Moves past our own records as well, so a later read starting from here does not go over
        // them again.
        changes.newest = seq;
        if (q.text(1) == self)
            continue;
        changes.anyForeign = true;
        if (std::optional<TouchedSets> touched = decodeTouched(q.blob(2)))
            merge(changes.touched, std::move(*touched));
        else
            changes.lostRecords = true;
    }
    if (!db.lastError().isEmpty())
        return std::nullopt;
    return changes;
}

} // namespace PhotosInternal
