/*
 * Turns a stored QVariant into the type a caller asks for. Each conversion first looks at the
 * variant's exact type, then takes booleans, integers and reals directly and sends strings through
 * a small scanner. The scanner works with indexes: skip blanks, an optional sign, then digits, and
 * only the slice found that way reaches Qt's parser, so trailing text does no harm.
 */
#include "platform/defaults/DefaultsConversions.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace DefaultsConversions {
namespace {

int skipBlanks(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

int skipDigits(const QString& text, int i)
{
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
        ++i;
    return i;
}

// Steps over one sign at most, so "--5" leaves the second minus where a digit must follow and
// reads as no number.
int skipSign(const QString& text, int i)
{
    return i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')) ? i + 1 : i;
}

// The leading integer of a string, clamped to 64 bits; nothing when it does not start with one.
std::optional<qint64> leadingInteger(const QString& text)
{
    const int start = skipBlanks(text);
    const int digits = skipSign(text, start);
    const int end = skipDigits(text, digits);
    // No digit after the optional sign, as in "abc", "-" or an empty string, means there is no
    // number at all, which differs from a 0.
    if (end == digits)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.mid(start, end - start).toLongLong(&ok);
    if (ok)
        return number;
    // The slice is just a sign and digits, so parsing can fail only by overflow. The sign picks
    // the end of the range: "99999999999999999999" gives the largest qint64.
    return text.at(start) == QLatin1Char('-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// The leading decimal number of a string ("2.5e3 units" reads 2500), independent of the user's locale.
std::optional<double> leadingReal(const QString& text)
{
    const int start = skipBlanks(text);
    int i = skipSign(text, start);
    const int intEnd = skipDigits(text, i);
    int end = intEnd;
    bool anyDigits = intEnd > i;
    if (end < text.size() && text.at(end) == QLatin1Char('.')) {
        const int fractionEnd = skipDigits(text, end + 1);
        // Digits on either side of the point are enough: ".5" counts through its fraction, while a
        // lone "." has none and gives nothing.
        anyDigits = anyDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!anyDigits)
        return std::nullopt;
    if (end < text.size() && (text.at(end) == QLatin1Char('e') || text.at(end) == QLatin1Char('E'))) {
        const int exponentDigits = skipSign(text, end + 1);
        const int exponentEnd = skipDigits(text, exponentDigits);
        // The exponent joins the number only when digits follow it. In "2.5em" the scan finds none
        // after the e, so the slice stays "2.5".
        if (exponentEnd > exponentDigits)
            end = exponentEnd;
    }
    return QLocale::c().toDouble(text.mid(start, end - start));
}

bool isInteger(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& value)
{
    return value.userType() == QMetaType::Double || value.userType() == QMetaType::Float;
}

} // namespace

bool toBool(const QVariant& value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value))
        return value.toLongLong() != 0;
    if (isReal(value))
        return value.toDouble() != 0;
    if (value.userType() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    const int start = skipBlanks(text);
    // The letter test comes before the number, so "true" needs no digits. Other text falls to the
    // leading integer, so the string "0.5" is false although the real 0.5 is true.
    if (start < text.size() && QStringLiteral("YyTt").contains(text.at(start)))
        return true;
    return leadingInteger(text).value_or(0) != 0;
}

qint64 toInteger(const QVariant& value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isInteger(value))
        return value.toLongLong();
    if (isReal(value)) {
        const double number = value.toDouble();
        // NaN compares false with both bounds below and would otherwise reach the cast, whose
        // result is undefined for it.
        if (std::isnan(number))
            return 0;
        // This double is 2^63, one more than the largest qint64, so it must be caught with >=
        // before the cast overflows.
        if (number >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (number <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(number);   // truncates toward zero
    }
    if (value.userType() == QMetaType::QString)
        return leadingInteger(value.toString()).value_or(0);
    return 0;
}

double toDouble(const QVariant& value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isInteger(value) || isReal(value))
        return value.toDouble();
    if (value.userType() == QMetaType::QString)
        return leadingReal(value.toString()).value_or(0);
    return 0;
}

std::optional<QString> toString(const QVariant& value)
{
    if (value.userType() == QMetaType::QString)
        return value.toString();
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isInteger(value))
        return QString::number(value.toLongLong());
    // The shortest form that reads back to the same double: 0.1 stays "0.1" and 3.0 becomes "3".
    if (isReal(value))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

std::optional<qint64> toWholeNumber(const QVariant& value)
{
    if (isInteger(value))
        return value.toLongLong();
    // A boolean is in neither type list, so true ends here as nothing, not as 1.
    if (!isReal(value))
        return std::nullopt;
    const double real = value.toDouble();
    if (real == static_cast<double>(static_cast<qint64>(real)))
        return static_cast<qint64>(real);
    return std::nullopt;
}

} // namespace DefaultsConversions
