/*
 * Tests the stored type of Qt values and reads integers and optional texts from them, without the
 * loose conversions QVariant would offer.
 */
#include "platform/plist/PropertyListValues.h"

#include <cmath>

namespace PropertyListValues {

bool isText(const QVariant& value) { return value.userType() == QMetaType::QString; }

bool isBoolean(const QVariant& value) { return value.userType() == QMetaType::Bool; }

bool isList(const QVariant& value)
{
    return value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList;
}

bool isDictionary(const QVariant& value)
{
    return value.userType() == QMetaType::QVariantMap || value.userType() == QMetaType::QVariantHash;
}

std::optional<qint64> integerValue(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Below 9.0e15, which is under 2^53, a double holds each whole number exactly. So 3.0
        // gives 3, while 3.5, NaN and the infinities give none.
        if (number == std::floor(number) && std::abs(number) < 9.0e15)
            return qint64(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Returns false in every case, so a caller can report and leave in one statement.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// A missing key counts as success and leaves field as it was; a value of another type fails, also
// without touching field.
bool readText(const QVariantMap& map, const QString& key, std::optional<QString>& field, QString* error)
{
    const auto found = map.constFind(key);
    if (found == map.constEnd())
        return true;
    if (!isText(*found))
        return fail(error, QStringLiteral("\"%1\" is not a string").arg(key));
    field = found->toString();
    return true;
}

} // namespace PropertyListValues
