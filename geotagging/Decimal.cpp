#include "geotagging/Decimal.h"

#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Int128 = __int128;

constexpr std::array<Int128, 39> makePowers()
{
    std::array<Int128, 39> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}
constexpr auto powersOfTen = makePowers();
constexpr Int128 mantissaLimit = powersOfTen[Decimal::maxDigits];

Int128 magnitude(Int128 value) { return value < 0 ? -value : value; }
int signOf(Int128 value) { return value < 0 ? -1 : 1; }

bool fitsInInt64(Int128 value)
{
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

int digitCount(Int128 value)
{
    value = magnitude(value);
    // Products reach 34 digits: begin past the first 16 when the value has them.
    int digits = value >= powersOfTen[16] ? 17 : 1;
    while (digits < 39 && value >= powersOfTen[digits])
        ++digits;
    return digits;
}

// Drops the lowest `count` digits, rounding halves away from zero. In 64 bits where the value allows: a 128-bit
// division is a slow library call.
Int128 dropDigits(Int128 value, int count)
{
    if (count <= 0)
        return value;
    if (count > 38)
        return 0;
    if (count <= 18 && fitsInInt64(value)) {
        const auto narrow = static_cast<std::int64_t>(value);
        const auto divisor = static_cast<std::int64_t>(powersOfTen[count]);
        std::int64_t quotient = narrow / divisor;
        const std::int64_t remainder = narrow % divisor;
        if ((remainder < 0 ? -remainder : remainder) >= divisor - (remainder < 0 ? -remainder : remainder))
            quotient += narrow < 0 ? -1 : 1;
        return quotient;
    }
    const Int128 divisor = powersOfTen[count];
    Int128 quotient = value / divisor;
    // The remainder from the quotient: a second 128-bit division would be another library call.
    const Int128 remainder = magnitude(value - quotient * divisor);
    if (remainder * 2 >= divisor)
        quotient += signOf(value);
    return quotient;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

Decimal Decimal::normalised(Int128 mantissa, int exponent)
{
    if (mantissa == 0)
        return Decimal();
    if (magnitude(mantissa) >= mantissaLimit) {
        const int excess = digitCount(mantissa) - maxDigits;
        mantissa = dropDigits(mantissa, excess);
        exponent += excess;
        if (magnitude(mantissa) >= mantissaLimit) {  // 99…9.5 rounded up to a new digit
            mantissa /= 10;
            ++exponent;
        }
    }
    // Trailing zeros go in 64-bit arithmetic: 128-bit division is a library call.
    auto narrow = static_cast<std::int64_t>(mantissa);
    while (narrow % 10 == 0) {
        narrow /= 10;
        ++exponent;
    }
    mantissa = narrow;
    if (mantissa == 0)
        return Decimal();
    if (exponent > maxExponent) {
        const int shift = exponent - maxExponent;
        if (digitCount(mantissa) + shift > maxDigits)
            return notANumber();
        mantissa *= powersOfTen[shift];
        exponent = maxExponent;
    }
    if (exponent < minExponent) {
        mantissa = dropDigits(mantissa, minExponent - exponent);
        exponent = minExponent;
        if (mantissa == 0)
            return Decimal();
        if (magnitude(mantissa) >= mantissaLimit)
            return normalised(mantissa, exponent);
    }
    const auto code = static_cast<std::uint64_t>(exponent - minExponent);
    return Decimal((static_cast<std::uint64_t>(static_cast<std::int64_t>(mantissa)) << exponentBits) | code);
}

// The form track logs write almost always, read without the general path's bookkeeping: digits with at most one
// point and at most 17 digits in all, so that the value is exact and needs no rounding.
Decimal Decimal::fromPlainDigits(std::string_view digits, bool negative)
{
    // One unsigned comparison tells a digit; the counts come from the positions.
    const char* p = digits.data();
    const char* const end = p + digits.size();
    std::uint64_t mantissa = 0;
    const auto readDigits = [&] {
        const char* const start = p;
        for (unsigned digit; p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
            mantissa = mantissa * 10 + digit;
        return static_cast<std::size_t>(p - start);
    };
    std::size_t count = readDigits();
    std::size_t fractionDigits = 0;
    if (p != end && *p == '.') {
        ++p;
        fractionDigits = readDigits();
        count += fractionDigits;
    }
    if (p != end || count == 0 || count > maxDigits)
        return notANumber();
    if (mantissa == 0)
        return Decimal();
    // Normalised as the general path does; with at most 17 digits the exponent stays within range.
    int exponent = -static_cast<int>(fractionDigits);
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    const auto value = negative ? -static_cast<std::int64_t>(mantissa) : static_cast<std::int64_t>(mantissa);
    const auto code = static_cast<std::uint64_t>(exponent - minExponent);
    return Decimal((static_cast<std::uint64_t>(value) << exponentBits) | code);
}

Decimal Decimal::fromString(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    std::size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (const Decimal plain = fromPlainDigits(text.substr(i, end - i), negative); !plain.isNaN())
        return plain;

    std::int64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    int roundingDigit = -1;  // first digit that did not fit
    bool anyDigit = false;
    bool afterPoint = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        anyDigit = true;
        const int digit = c - '0';
        if (significant == 0 && digit == 0) {
            if (afterPoint)
                --exponent;
            continue;
        }
        if (significant < maxDigits) {
            mantissa = mantissa * 10 + digit;
            ++significant;
            if (afterPoint)
                --exponent;
        } else {
            if (roundingDigit < 0)
                roundingDigit = digit;
            if (!afterPoint)
                ++exponent;
        }
    }
    if (!anyDigit)
        return notANumber();
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == end)
            return notANumber();
        std::int64_t written = 0;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
            written = std::min<std::int64_t>(written * 10 + (text[i] - '0'), 100000000);
        exponent += static_cast<int>(negativeExponent ? -written : written);
    }
    if (i != end)
        return notANumber();
    if (roundingDigit >= 5)
        ++mantissa;
    if (mantissa == 0)
        return Decimal();
    if (exponent > 100000 || exponent < -100000)
        return exponent > 0 ? notANumber() : Decimal();
    return normalised(negative ? -Int128(mantissa) : Int128(mantissa), exponent);
}

Decimal Decimal::fromString(const QString& text)
{
    return fromString(std::string_view(text.toUtf8().toStdString()));
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return notANumber();
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return fromString(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

Decimal Decimal::fromInteger(std::int64_t value)
{
    return normalised(value, 0);
}

double Decimal::toDouble() const
{
    if (isNaN())
        return std::nan("");
    const std::int64_t m = mantissa();
    const int e = exponent();
    // Exact operands give a correctly rounded result in one operation.
    static constexpr double exactPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (m > -(std::int64_t{1} << 53) && m < (std::int64_t{1} << 53) && e >= -22 && e <= 22)
        return e >= 0 ? double(m) * exactPowers[e] : double(m) / exactPowers[-e];
    const std::string text = toStdString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Decimal::toStdString() const
{
    if (isNaN())
        return "NaN";
    const std::int64_t m = mantissa();
    const int e = exponent();
    std::string digits = std::to_string(m < 0 ? -m : m);
    std::string text = m < 0 ? "-" : "";
    if (e >= 0)
        return text + digits + std::string(static_cast<std::size_t>(m == 0 ? 0 : e), '0');
    const auto fraction = static_cast<std::size_t>(-e);
    if (digits.size() <= fraction)
        return text + "0." + std::string(fraction - digits.size(), '0') + digits;
    return text + digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
}

QString Decimal::toString() const
{
    return QString::fromStdString(toStdString());
}

Decimal operator+(Decimal a, Decimal b)
{
    if (a.isNaN() || b.isNaN())
        return Decimal::notANumber();
    if (a.mantissa() == 0)
        return b;
    if (b.mantissa() == 0)
        return a;
    if (a.exponent() < b.exponent())
        std::swap(a, b);
    Int128 high = a.mantissa();
    Int128 low = b.mantissa();
    const int difference = a.exponent() - b.exponent();
    const int scale = std::min(difference, 20);
    high *= powersOfTen[scale];
    const int exponent = a.exponent() - scale;
    const int drop = difference - scale;
    if (drop > 0) {
        // The smaller operand lies wholly below the digits kept; cutting it toward the result's magnitude keeps
        // the rounding of the sum exact.
        const bool opposite = (high < 0) != (low < 0);
        // The smaller operand is one 64-bit mantissa: below 10^18 the cut needs no 128-bit division.
        Int128 cut = 0;
        bool inexact = true;
        if (drop <= 18) {
            const auto narrow = static_cast<std::int64_t>(low);
            const auto divisor = static_cast<std::int64_t>(powersOfTen[drop]);
            cut = narrow / divisor;
            inexact = narrow % divisor != 0;
        } else if (drop <= 38) {
            cut = low / powersOfTen[drop];
            inexact = low % powersOfTen[drop] != 0;
        }
        if (inexact && opposite)
            cut += signOf(low);
        low = cut;
    }
    return Decimal::normalised(high + low, exponent);
}

int Decimal::compare(Decimal a, Decimal b)
{
    if (a == b || a.isNaN() || b.isNaN())
        return 0;
    Int128 ma = a.mantissa();
    Int128 mb = b.mantissa();
    const int ea = a.exponent();
    const int eb = b.exponent();
    // Mantissas have at most 17 digits and none is zero but zero itself: from 17 digits apart the exponent decides.
    if (ma != 0 && mb != 0 && (ma < 0) == (mb < 0) && std::abs(ea - eb) >= maxDigits) {
        const bool aLarger = ea > eb;
        return (aLarger == (ma > 0)) ? 1 : -1;
    }
    if (ea > eb)
        ma *= powersOfTen[std::min(ea - eb, maxDigits)];
    else
        mb *= powersOfTen[std::min(eb - ea, maxDigits)];
    return ma < mb ? -1 : ma > mb ? 1 : 0;
}

Decimal operator-(Decimal a, Decimal b)
{
    return a + (-b);
}

Decimal operator*(Decimal a, Decimal b)
{
    if (a.isNaN() || b.isNaN())
        return Decimal::notANumber();
    return Decimal::normalised(Int128(a.mantissa()) * Int128(b.mantissa()), a.exponent() + b.exponent());
}

Decimal Decimal::operator-() const
{
    if (isNaN())
        return *this;
    return normalised(-Int128(mantissa()), exponent());
}
