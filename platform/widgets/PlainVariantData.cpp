/*
 * Walks a serialized list value by value without building any of it, and answers whether its
 * structure holds up to the last byte. isPlainList starts a Walker at the outer count; list and
 * variant call each other for nested values, and all reading goes through read and skip, which
 * keep m_left in step with the stream.
 */
#include "platform/widgets/PlainVariantData.h"

#include <QDataStream>
#include <QMetaType>

namespace PlainVariantData {

namespace {

// Items of the outer list are at depth 0 and each nesting adds one, so a value at depth 16 passes
// and one at 17 fails. This bounds the recursion.
constexpr int kDeepest = 16;

class Walker {
public:
    explicit Walker(const QByteArray& data) : m_stream(data), m_left(data.size()) { }

    bool list(int depth)
    {
        quint32 count = 0;
        // The smallest value is five bytes: its type and its null flag.
        if (!counted(count, 5))
            return false;
        for (quint32 i = 0; i < count; ++i)
            if (!variant(depth))
                return false;
        return true;
    }

    bool atEnd() const { return m_left == 0; }

private:
    QDataStream m_stream;
    qint64 m_left;

    bool skip(qint64 bytes)
    {
        if (bytes > m_left || m_stream.skipRawData(int(bytes)) != bytes)
            return false;
        m_left -= bytes;
        return true;
    }
    template <typename T>
    bool read(T& value)
    {
        if (qint64(sizeof(T)) > m_left)
            return false;
        m_stream >> value;
        m_left -= qint64(sizeof(T));
        return m_stream.status() == QDataStream::Ok;
    }
    // A count of items each at least `smallest` bytes long.
    bool counted(quint32& count, qint64 smallest)
    {
        // Multiplied in 64 bits, so a huge count cannot wrap. A count of 1000 with 100 bytes left
        // would need 5000 and is refused before the caller's loop starts.
        return read(count) && qint64(count) * smallest <= m_left;
    }
    // QString and QByteArray: a length in bytes (all ones for a null one), then the bytes.
    bool bytes(bool utf16)
    {
        quint32 length = 0;
        if (!read(length))
            return false;
        if (length == 0xffffffff)
            return true;
        return (!utf16 || length % 2 == 0) && skip(length);
    }
    bool variant(int depth)
    {
        if (depth > kDeepest)
            return false;
        quint32 type = 0;
        qint8 isNull = 0;
        if (!read(type) || !read(isNull))
            return false;
        switch (type) {
        case QMetaType::UnknownType:
            return true;
        case QMetaType::Bool:
            return skip(1);
        case QMetaType::Int:
        case QMetaType::UInt:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return skip(8);
        case QMetaType::QString:
            return bytes(true);
        case QMetaType::QByteArray:
            return bytes(false);
        case QMetaType::QStringList: {
            quint32 count = 0;
            if (!counted(count, 4))
                return false;
            for (quint32 i = 0; i < count; ++i)
                if (!bytes(true))
                    return false;
            return true;
        }
        case QMetaType::QVariantList:
            return list(depth + 1);
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            quint32 count = 0;
            if (!counted(count, 4 + 5))
                return false;
            for (quint32 i = 0; i < count; ++i)
                if (!bytes(true) || !variant(depth + 1))
                    return false;
            return true;
        }
        default:
            // Types the program registered itself end here too: only the layouts above can be
            // stepped over.
            return false;
        }
    }
};

} // namespace

bool isPlainList(const QByteArray& data)
{
    Walker walker(data);
    // A list holding one int takes 13 bytes: 4 for the count, 5 for type and null flag, 4 for the
    // value. A byte more leaves m_left at 1 and the data is refused.
    return walker.list(0) && walker.atEnd();
}

} // namespace PlainVariantData
