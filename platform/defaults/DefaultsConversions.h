#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// How the typed reads of the user defaults interpret a stored value, as the platform's defaults object does.
namespace DefaultsConversions {

// true for true, a nonzero number, or a string that starts (after blanks) with Y, y, T, t or a nonzero integer.
bool toBool(const QVariant& value);
// Booleans read 0 or 1, reals truncate toward zero, strings read their leading integer; anything else is 0.
qint64 toInteger(const QVariant& value);
// Booleans read 0 or 1, strings read their leading decimal number; anything else is 0.
double toDouble(const QVariant& value);
// A string as it is, a number as its text ("3", "0.5", a boolean "1" or "0"); nothing for other types.
std::optional<QString> toString(const QVariant& value);
// A number that holds a whole value (7, 7.0); nothing for 1.5, strings, booleans and other types.
std::optional<qint64> toWholeNumber(const QVariant& value);

} // namespace DefaultsConversions
