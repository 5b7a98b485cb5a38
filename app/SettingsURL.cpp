/*
 * Turns a settings URL into a key and a typed value, and a stored value into readable text. parse
 * checks the scheme and host, decodes the query and gives the value text to parseValue, which
 * answers three bare words itself and sends the rest through the JSON parser to fromJSON. In the
 * nested optional, an empty outer level means unreadable text and an empty inner one means removal
 * of the key. describe recurses through lists and maps, indenting once per level.
 */
#include "app/SettingsURL.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Whole numbers written as digits are stored as integers, as the defaults' own notation reads them.
QVariant fromJSON(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below this limit a double holds whole numbers exactly and the cast cannot overflow: 3.0
        // becomes the integer 3, while 2.5 and 1e300 stay doubles.
        constexpr double exact = 9007199254740992.0;  // 2^53
        if (std::trunc(number) == number && std::fabs(number) < exact)
            return qint64(number);
        return number;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& element : value.toArray())
            list.append(fromJSON(element));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJSON(it.value()));
        return map;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QVariant();
}

QString indented(const QString& text)
{
    // The prefix indents the first line and the replacement the later ones, so a nested block
    // shifts as a whole.
    return QStringLiteral("    ") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("\n    "));
}

} // namespace

// The text is filled in last, so a "%1" inside it is left as it is.
QString URLEventReply::line() const
{
    // One line, whatever the text holds.
    return QStringLiteral("%1 %2").arg(errorNumber).arg(QString(errorText).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

namespace SettingsURL {

std::optional<std::optional<QVariant>> parseValue(const QString& value)
{
    if (value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::optional<QVariant>();
    if (value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return std::optional<QVariant>(true);
    if (value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return std::optional<QVariant>(false);
    QJsonParseError error{};
    // The brackets let a bare scalar or a comma-separated list parse as a document: 5 becomes [ 5
    // ], and 1, 2 becomes [ 1, 2 ].
    const QJsonDocument document = QJsonDocument::fromJson(QStringLiteral("[ %1 ]").arg(value).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // null inside the array is no value the defaults can hold.
    for (const QJsonValue& element : array)
        if (element.isNull())
            return std::nullopt;
    // A single element is unwrapped, so 5 gives a number and [5] a list of one. Empty text gives
    // an empty list.
    if (array.size() == 1)
        return std::optional<QVariant>(fromJSON(array.first()));
    return std::optional<QVariant>(fromJSON(array));
}

std::optional<Request> parse(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("morvane"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host().toLower() != QLatin1String("settings"))
        return std::nullopt;
    // A plus sign in the query stands for a space.
    const QString query = url.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%20"));
    std::optional<QString> key;
    std::optional<QString> value;
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int equals = item.indexOf(QLatin1Char('='));
        // Decoding waits until the items are split, so %26 or %3D inside a value does not cut it.
        // Without an equals sign the index is -1, and left(-1) returns the whole item as the name.
        const QString name = QUrl::fromPercentEncoding(item.left(equals).toUtf8()).toLower();
        // An item without a value counts as missing, and the last item of a name counts.
        const std::optional<QString> itemValue = equals < 0
            ? std::nullopt
            : std::optional<QString>(QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
        if (name == QLatin1String("k") || name == QLatin1String("key"))
            key = itemValue;
        else if (name == QLatin1String("v") || name == QLatin1String("value"))
            value = itemValue;
    }
    // The defaults hold no value under an empty key.
    if (!key || key->isEmpty() || !value)
        return std::nullopt;
    const std::optional<std::optional<QVariant>> object = parseValue(*value);
    if (!object)
        return std::nullopt;
    return Request{*key, *object};
}

QString describe(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Uses the fewest digits that read back as the same double, so 0.1 prints as 0.1.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts.append(indented(describe(element)));
        // The general form would put a blank line between the parentheses of an empty list.
        return parts.isEmpty() ? QStringLiteral("(\n)") : QStringLiteral("(\n%1\n)").arg(parts.join(QStringLiteral(",\n")));
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList parts;
        // Both places are filled in one pass, so a "%2" within a key stays as it is. The map
        // iterates in key order, which keeps the output stable.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(indented(QStringLiteral("%1 = %2;").arg(it.key(), describe(it.value()))));
        return QStringLiteral("{\n%1\n}").arg(parts.join(QLatin1Char('\n')));
    }
    default:
        return value.toString();
    }
}

} // namespace SettingsURL
