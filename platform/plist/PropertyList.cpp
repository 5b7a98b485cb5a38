/*
 * Converts between Qt values and encoded property lists by way of the library's node tree. Reading
 * runs from fromData through the shape check, a stricter XML check where needed and the library's
 * parser to toVariant, which copies everything out before the tree is freed. Writing runs from
 * fromVariant, which refuses what the format cannot hold, to the library's writer in toData. Both
 * recursions stop at kMaxDepth, and a failure at any level gives up the whole value. read and
 * write add the file access and put the path before the message.
 */
#include "platform/plist/PropertyList.h"

#include "platform/plist/PlistShape.h"

#include "platform/core/CLocaleScope.h"
#include "platform/plist/PlistDictionary.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <memory>

namespace PropertyList {
namespace {

constexpr qint64 kReferenceDateMs = 978307200000LL;   // 2001-01-01T00:00:00Z, the format's date origin
constexpr int kMaxDepth = 512;                         // deeper nesting is refused rather than overflowing the stack

// Writing XML: dates hold whole seconds (the writer truncates toward 2001, so earlier dates are floored here first)
// and texts only the characters XML 1.0 can hold.
struct Encoding {
    // Selects the stricter rules for texts and dates; the binary form takes control characters and
    // fractions of a second.
    bool xml = false;
    QString* error = nullptr;
};

// plist_free releases a node together with its children, so a Node owns a whole tree and must not
// hold one that already has a parent.
struct NodeFree {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// Callers may pass null when they want no message, as normalized does.
void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// A text the writer would change: the library takes texts as C strings, which end at U+0000, and a control
// character other than tab and line breaks makes XML that no reader accepts (this one included).
bool writable(const QString& text, const Encoding& how)
{
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const bool xmlOnly = code < 0x20 && code != '\t' && code != '\n' && code != '\r';
        // U+0000 is refused in both formats, the others just for XML: U+0001 can go into a binary
        // list, while for XML the message names it as U+0001, padded to four digits.
        if (code == 0 || (how.xml && (xmlOnly || code == 0xFFFE || code == 0xFFFF))) {
            const QString hex = QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
            setError(how.error, QStringLiteral("a text holds the character U+%1, which %2 cannot hold")
                                    .arg(hex, how.xml ? QStringLiteral("XML") : QStringLiteral("a property list")));
            return false;
        }
    }
    return true;
}

// Declared ahead because lists and maps call back into it for their items.
Node fromVariant(const QVariant& value, int depth, const Encoding& how);

// An item that cannot be converted fails the whole list; the array and the children already added
// are then freed by array's destructor.
Node fromList(const QVariantList& list, int depth, const Encoding& how)
{
    Node array(plist_new_array());
    for (const QVariant& item : list) {
        Node child = fromVariant(item, depth + 1, how);
        if (!child)
            return nullptr;
        // The array takes ownership of the child, hence release; keeping it in the Node as well
        // would free it twice.
        plist_array_append_item(array.get(), child.release());
    }
    return array;
}

// One body serves QVariantMap and QVariantHash, whose iterators both offer key() and value(). Keys
// pass the same character test as texts, since the library takes them as C strings too.
template <typename Map>
Node fromMap(const Map& map, int depth, const Encoding& how)
{
    Node dict(plist_new_dict());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!writable(it.key(), how))
            return nullptr;
        Node child = fromVariant(it.value(), depth + 1, how);
        if (!child)
            return nullptr;
        plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child.release());
    }
    return dict;
}

Node fromDate(const QDateTime& date, const Encoding& how)
{
    QString* error = how.error;
    if (!date.isValid()) {
        setError(error, QStringLiteral("invalid date"));
        return nullptr;
    }
    const qint64 ms = date.toMSecsSinceEpoch() - kReferenceDateMs;
    // Integer division truncates toward zero, so negative values are rounded by hand: -1 ms gives
    // -((1 + 999) / 1000) = -1 second, and -1000 ms gives -(1999 / 1000) = -1 as well.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);   // floor, so the remainder is positive
    // The library takes seconds as int32_t, so the range is tested before the cast, which would
    // otherwise change the date silently.
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max() - 1) {
        setError(error, QStringLiteral("date out of the supported range: %1").arg(date.toString(Qt::ISODate)));
        return nullptr;
    }
    // What the floor left over: for -1 ms it is (-1 + 1000) * 1000 = 999000 microseconds, which
    // together with second -1 is the same instant.
    const qint64 micros = how.xml ? 0 : (ms - seconds * 1000) * 1000;
    return Node(plist_new_date(int32_t(seconds), int32_t(micros)));
}

// Builds the node for one value, choosing by its exact stored type, without trying conversions for
// types not listed. The caller owns the result; null means a refusal whose message has been set.
Node fromVariant(const QVariant& value, int depth, const Encoding& how)
{
    QString* error = how.error;
    // Tested before the value is looked at, so it bounds the recursion through fromList and
    // fromMap.
    if (depth > kMaxDepth) {
        setError(error, QStringLiteral("nesting too deep"));
        return nullptr;
    }
    switch (value.userType()) {
    case QMetaType::QVariantMap:
        return fromMap(value.toMap(), depth, how);
    case QMetaType::QVariantHash:
        return fromMap(value.toHash(), depth, how);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return fromList(value.toList(), depth, how);
    case QMetaType::QString:
        if (!writable(value.toString(), how))
            return nullptr;
        return Node(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool()));
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // A negative number travels as its two's complement: -1 becomes 18446744073709551615, and
        // the cast to qint64 in toVariant makes it -1 again.
        return Node(plist_new_uint(uint64_t(value.toLongLong())));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Larger values would share their bits with negative numbers: 9223372036854775808 would
        // read back as the lowest qint64.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            setError(error, QStringLiteral("integer out of range: %1").arg(value.toULongLong()));
            return nullptr;
        }
        return Node(plist_new_uint(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QDateTime:
        return fromDate(value.toDateTime(), how);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The length is passed along, so unlike texts the data may contain zero bytes.
        return Node(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    }
    // An invalid QVariant ends here too, so one empty entry in a map or list makes the whole value
    // unwritable.
    default:
        setError(error, QStringLiteral("a property list cannot hold a value of type %1")
                            .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "invalid")));
        return nullptr;
    }
}

// Copies a node and all below it into Qt values. The node stays the caller's and may be freed
// afterwards, as texts and data are deep copies.
std::optional<QVariant> toVariant(plist_t node, int depth, QString* error)
{
    if (depth > kMaxDepth) {
        setError(error, QStringLiteral("nesting too deep"));
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        // QVariantMap sorts by key, so the order of the entries in the list is not kept.
        QVariantMap map;
        // Returning false from the callback stops the walk. Just BadKey needs a message here,
        // because a failed child has already set its own.
        const PlistDictionary::Walk walk = PlistDictionary::forEach(node, [&](std::string key, plist_t child) {
            std::optional<QVariant> item = toVariant(child, depth + 1, error);
            if (!item)
                return false;   // the child's message stands
            map.insert(QString::fromUtf8(key.data(), int(key.size())), *item);
            return true;
        });
        if (walk == PlistDictionary::Walk::BadKey)
            setError(error, QStringLiteral("a dictionary key holds the character U+0000"));
        if (walk != PlistDictionary::Walk::Completed)
            return std::nullopt;
        return QVariant(map);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            std::optional<QVariant> item = toVariant(plist_array_get_item(node, i), depth + 1, error);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text, int(length)));
    }
    case PLIST_BOOLEAN:
        return QVariant(plist_bool_val_is_true(node) != 0);
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // Reinterprets the 64 bits as signed, the counterpart of the cast in fromVariant.
        return QVariant(qint64(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return QVariant(number);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // The library splits a negative time toward zero and hands out the fraction's magnitude.
        const qint64 fraction = std::llround(micros / 1000.0);
        // The fraction must point the same way as the seconds. For 1.5 s before the origin the
        // library gives -1 and 500000, so ms is -1000 - 500 = -1500; adding the fraction would
        // give -500.
        const qint64 ms = qint64(seconds) * 1000 + (seconds < 0 ? -fraction : fraction);
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms + kReferenceDateMs, Qt::UTC));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, int(length)));
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return QVariant(QVariantMap{{QStringLiteral("CF$UID"), qint64(uid)}});
    }
    default:
        setError(error, QStringLiteral("unknown value type"));
        return std::nullopt;
    }
}

// The 64 MiB bound also keeps the size within the uint32_t the parsers take, and 256 MiB of
// expanded bytes keeps a text's length within the int used by toVariant.
PlistLimits applicationLimits()
{
    PlistLimits limits;
    limits.maxBytes = size_t(kMostBytes);
    limits.maxDepth = kMaxDepth;
    limits.maxNodes = 1u << 22;
    limits.maxExpandedBytes = 256u << 20;
    return limits;
}

// The XML reader of the underlying library accepts truncated documents, so XML is checked here first: well-formed,
// a <plist> root, bounded nesting, integers that fit 64 bits.
bool checkXml(const QByteArray& bytes, QString* error)
{
    QXmlStreamReader xml(bytes);
    int depth = 0;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Lowered before the start-element test, so siblings do not add up: depth counts the
        // elements open at this moment, <plist> included.
        if (xml.isEndElement())
            --depth;
        if (!xml.isStartElement())
            continue;
        if (!sawRoot && xml.name() != QLatin1String("plist")) {
            setError(error, QStringLiteral("not a property list (root element <%1>)").arg(xml.name().toString()));
            return false;
        }
        sawRoot = true;
        if (++depth > kMaxDepth) {
            setError(error, QStringLiteral("nesting too deep"));
            return false;
        }
        if (xml.name() == QLatin1String("integer")) {
            // readElementText consumes the end tag, so the loop never sees it and depth is lowered
            // by hand.
            const QString text = xml.readElementText().trimmed();
            --depth;
            bool ok = false;
            text.toLongLong(&ok);
            // If the reader itself failed, for example on an element inside the integer, the
            // message after the loop describes it better. An empty integer fails the conversion
            // and is refused here.
            if (!ok && !xml.hasError()) {
                setError(error, QStringLiteral("bad integer \"%1\" at line %2").arg(text.left(40)).arg(xml.lineNumber()));
                return false;
            }
        }
    }
    if (xml.hasError()) {
        setError(error, QStringLiteral("malformed XML at line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
        return false;
    }
    // Reached without a root only if the reader met no element and reported no error.
    if (!sawRoot) {
        setError(error, QStringLiteral("not a property list"));
        return false;
    }
    return true;
}

} // namespace

std::optional<QVariant> fromData(const QByteArray& bytes, QString* error)
{
    // Has to come first, since the shape check finds nothing to refuse in empty input.
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("empty property list"));
        return std::nullopt;
    }
    // Every list read comes from outside (a file in the profile, a drop, the pasteboard): its shape is checked
    // before the library builds it, so that a few hundred bytes cannot expand into gigabytes.
    if (const std::optional<std::string> problem =
            checkPlistShape(std::string_view(bytes.constData(), size_t(bytes.size())), applicationLimits())) {
        setError(error, QString::fromStdString(*problem));
        return std::nullopt;
    }
    plist_t root = nullptr;
    const CLocaleScope numbers;   // the library reads reals with atof: "0.25" must not read as 0 under a decimal comma
    if (plist_is_binary(bytes.constData(), uint32_t(bytes.size()))) {
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
        // root began as null, so a parser that builds nothing is recognised by it still being
        // null.
        if (!root) {
            setError(error, QStringLiteral("broken or truncated binary property list"));
            return std::nullopt;
        }
    } else {
        // Must pass before the library parses, because a truncated document would otherwise yield
        // a partial value.
        if (!checkXml(bytes, error))
            return std::nullopt;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
        if (!root) {
            setError(error, QStringLiteral("not a valid XML property list"));
            return std::nullopt;
        }
    }
    // From here the tree is freed on each way out, also when toVariant fails.
    Node owner(root);
    return toVariant(root, 0, error);
}

QByteArray toData(const QVariant& value, Format format, QString* error)
{
    // Any refusal happens here, before the writer runs, and the message is already in *error.
    Node root = fromVariant(value, 0, Encoding{format == Format::Xml, error});
    if (!root)
        return {};
    char* buffer = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    const CLocaleScope numbers;   // reals are written with a point whatever the user's locale
    if (format == Format::Xml) {
        plist_to_xml(root.get(), &buffer, &length);
        // The buffer belongs to the library, so the bytes are copied before it is released with
        // the function for its format.
        bytes = QByteArray(buffer, int(length));
        plist_to_xml_free(buffer);
    } else {
        plist_to_bin(root.get(), &buffer, &length);
        bytes = QByteArray(buffer, int(length));
        plist_to_bin_free(buffer);
    }
    // A writer that leaves buffer null and length 0 gives an empty array, which is how its failure
    // shows.
    if (bytes.isEmpty())
        setError(error, QStringLiteral("the property list could not be encoded"));
    return bytes;
}

QByteArray readAtMost(QIODevice& device)
{
    // One byte more than the limit, so that a larger file is refused as larger rather than read as truncated.
    return device.read(kMostBytes + 1);
}

std::optional<QVariant> read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QString why;
    // The reason is collected apart so that the path can be put before it. A failed device read
    // yields no bytes and is reported as an empty list.
    std::optional<QVariant> value = fromData(readAtMost(file), &why);
    if (!value)
        setError(error, QStringLiteral("%1: %2").arg(path, why));
    return value;
}

bool write(const QString& path, const QVariant& value, Format format, QString* error)
{
    QString why;
    // Encoding comes before the file is opened, so a value that cannot be written leaves an
    // existing file untouched.
    const QByteArray bytes = toData(value, format, &why);
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("%1: %2").arg(path, why));
        return false;
    }
    QSaveFile file(path);
    // The conditions run in order and stop at the first failure. The target is replaced by commit
    // alone; after a short write QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// Goes through the node tree without encoding: an int 3 returns as qint64, a QStringList as a
// QVariantList, and for XML a date loses its fraction of a second.
std::optional<QVariant> normalized(const QVariant& value, Format format)
{
    Node root = fromVariant(value, 0, Encoding{format == Format::Xml, nullptr});
    if (!root)
        return std::nullopt;
    return toVariant(root.get(), 0, nullptr);
}

} // namespace PropertyList
