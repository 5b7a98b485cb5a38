#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Checking the values of a property list read from a file someone may have edited by hand: the stores of keyword
// palettes and of name presets read their entries with these, so a wrong type is refused the same way everywhere.
namespace PropertyListValues {

bool isText(const QVariant& value);
bool isBoolean(const QVariant& value);
bool isList(const QVariant& value);       // an array (of anything, or of strings)
bool isDictionary(const QVariant& value); // a dictionary
// Whole numbers of any integer type, and whole reals as JSON numbers arrive; none for anything else.
std::optional<qint64> integerValue(const QVariant& value);

// Puts `reason` into `error` (when given) and gives false, so a reader can `return fail(…)`.
bool fail(QString* error, const QString& reason);
// A present key must hold text, which goes into `field`; a missing one leaves `field` alone. False with the reason
// in `error` otherwise.
bool readText(const QVariantMap& map, const QString& key, std::optional<QString>& field, QString* error);

} // namespace PropertyListValues
