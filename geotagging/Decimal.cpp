#include "geotagging/Decimal.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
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
static_assert(mantissaLimit == 100'000'000'000'000'000, "the header packs below this limit");

Int128 magnitude(Int128 value) { return value < 0 ? -value : value; }
int signOf(Int128 value) { return value < 0 ? -1 : 1; }

bool fitsInInt64(Int128 value)
{
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

inline int digitCount(Int128 value)
{
    const auto bits = static_cast<unsigned __int128>(magnitude(value));
    const std::uint64_t high = static_cast<std::uint64_t>(bits >> 64);
    const std::uint64_t low = static_cast<std::uint64_t>(bits);
    if (!high && !low)
        return 1;
    const int width = high ? 128 - __builtin_clzll(high) : 64 - __builtin_clzll(low);
    // A number of `width` bits has ⌊width·log10 2⌋ or one more digits: one comparison decides.
    const int guess = (width * 1233) >> 12;
    return guess + (magnitude(value) >= powersOfTen[guess] ? 1 : 0);
}

// Divides a non-negative 128-bit number by a 64-bit divisor when the quotient fits in 64 bits (the high half of the
// dividend below the divisor): one hardware division where there is one, instead of the general library call.
std::uint64_t divideNarrowing(unsigned __int128 dividend, std::uint64_t divisor, std::uint64_t& remainder)
{
#if defined(__x86_64__)
    std::uint64_t quotient;
    __asm__("divq %[divisor]"
            : "=a"(quotient), "=d"(remainder)
            : [divisor] "r"(divisor), "a"(static_cast<std::uint64_t>(dividend)),
              "d"(static_cast<std::uint64_t>(dividend >> 64)));
    return quotient;
#else
    remainder = static_cast<std::uint64_t>(dividend % divisor);
    return static_cast<std::uint64_t>(dividend / divisor);
#endif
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
    const auto size = static_cast<unsigned __int128>(magnitude(value));
    if (count <= 19 && static_cast<std::uint64_t>(size >> 64) < static_cast<std::uint64_t>(divisor)) {
        std::uint64_t remainder = 0;
        const std::uint64_t quotient = divideNarrowing(size, static_cast<std::uint64_t>(divisor), remainder);
        const Int128 rounded = Int128(quotient) + (remainder >= static_cast<std::uint64_t>(divisor) - remainder ? 1 : 0);
        return value < 0 ? -rounded : rounded;
    }
    Int128 quotient = value / divisor;
    // The remainder from the quotient: a second 128-bit division would be another library call.
    const Int128 remainder = magnitude(value - quotient * divisor);
    if (remainder * 2 >= divisor)
        quotient += signOf(value);
    return quotient;
}

// Rounds a non-negative number below 10^36 to its 17 leading digits, halves up; `exponent` grows by the digits
// dropped. The quotient always fits in 64 bits, so one hardware division does.
[[gnu::always_inline]] inline std::uint64_t roundedToKeptDigits(unsigned __int128 value, int& exponent)
{
    const int excess = digitCount(static_cast<Int128>(value)) - Decimal::maxDigits;
    if (excess <= 0)
        return static_cast<std::uint64_t>(value);
    const auto divisor = static_cast<std::uint64_t>(powersOfTen[excess]);
    std::uint64_t remainder = 0;
    std::uint64_t quotient = divideNarrowing(value, divisor, remainder);
    quotient += remainder >= divisor - remainder ? 1 : 0;
    exponent += excess;
    if (quotient == static_cast<std::uint64_t>(mantissaLimit)) {  // 99…9.5 rounded up to a new digit
        quotient /= 10;
        ++exponent;
    }
    return quotient;
}

// The powers of ten a double holds exactly.
constexpr double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

inline Decimal Decimal::normalised(Int128 mantissa, int exponent)
{
    if (fitsInInt64(mantissa))
        return normalisedNarrow(static_cast<std::int64_t>(mantissa), exponent);
    const Int128 size = magnitude(mantissa);
    if (size < powersOfTen[36]) {
        const auto kept = static_cast<std::int64_t>(roundedToKeptDigits(static_cast<unsigned __int128>(size), exponent));
        return normalisedNarrow(mantissa < 0 ? -kept : kept, exponent);
    }
    const int excess = digitCount(mantissa) - maxDigits;
    mantissa = dropDigits(mantissa, excess);
    exponent += excess;
    if (magnitude(mantissa) >= mantissaLimit) {  // 99…9.5 rounded up to a new digit
        mantissa /= 10;
        ++exponent;
    }
    return normalisedNarrow(static_cast<std::int64_t>(mantissa), exponent);
}

Decimal Decimal::normalisedNarrowSlowly(std::int64_t mantissa, int exponent)
{
    if (mantissa == 0)
        return Decimal();
    constexpr auto limit = static_cast<std::int64_t>(mantissaLimit);
    if (mantissa >= limit || mantissa <= -limit) {
        // 64 bits hold at most 19 digits: one or two to drop, each by a constant divisor.
        const std::uint64_t size = mantissa < 0 ? -static_cast<std::uint64_t>(mantissa) : static_cast<std::uint64_t>(mantissa);
        const int excess = size >= 10 * static_cast<std::uint64_t>(limit) ? 2 : 1;
        const std::uint64_t divisor = excess == 2 ? 100 : 10;
        const std::uint64_t quotient = excess == 2 ? size / 100 : size / 10;
        const std::uint64_t remainder = size - quotient * divisor;
        const auto rounded = static_cast<std::int64_t>(quotient + (2 * remainder >= divisor ? 1 : 0));
        mantissa = mantissa < 0 ? -rounded : rounded;
        exponent += excess;
        if (mantissa >= limit || mantissa <= -limit) {  // 99…9.5 rounded up to a new digit
            mantissa /= 10;
            ++exponent;
        }
    }
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    if (exponent > maxExponent) {
        const int shift = exponent - maxExponent;
        if (digitCount(mantissa) + shift > maxDigits)
            return notANumber();
        mantissa *= static_cast<std::int64_t>(powersOfTen[shift]);
        exponent = maxExponent;
    }
    if (exponent < minExponent) {
        mantissa = static_cast<std::int64_t>(dropDigits(mantissa, minExponent - exponent));
        exponent = minExponent;
        if (mantissa == 0)
            return Decimal();
        if (mantissa >= limit || mantissa <= -limit)
            return normalisedNarrow(mantissa, exponent);
    }
    const auto code = static_cast<std::uint64_t>(exponent - minExponent);
    return Decimal((static_cast<std::uint64_t>(mantissa) << exponentBits) | code);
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
    if (const Decimal quick = shortestOfDouble(value); !quick.isNaN())
        return quick;
    // The shortest digits that read back as the value, at most 17 of them: exact, no rounding.
    // The text is "[-]d[.d…]e±dd[d]".
    char buffer[64];
    const char* const end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::int64_t mantissa = *p++ - '0';
    int fractionDigits = 0;
    if (*p == '.') {
        for (++p; *p != 'e'; ++p, ++fractionDigits)
            mantissa = mantissa * 10 + (*p - '0');
    }
    const bool negativeExponent = p[1] == '-';
    int written = 0;
    for (p += 2; p < end; ++p)
        written = written * 10 + (*p - '0');
    return normalisedNarrow(negative ? -mantissa : mantissa, (negativeExponent ? -written : written) - fractionDigits);
}

// The shortest digits found directly in 128-bit integers, for magnitudes from 10^-4 to 10^16 (interpolation
// ratios, headings, anything a track log holds); not-a-number elsewhere, where the general path answers.
// The value is f·2^e. Every decimal strictly between the midpoints to its neighbours reads back as it (the
// midpoints too when f is even, as reading rounds halves to even). Scaled by 10^S·2^(2-e) all of these are
// integers, and a decimal c·10^-S is c·2^(2-e) there: the candidates are the c between the scaled midpoints. S
// makes the value 17 to 19 digits long, enough for any shortest form; of the candidates with the most trailing
// zeros the one nearest the value wins, ties going to the even one.
Decimal Decimal::shortestOfDouble(double value)
{
    using UInt128 = unsigned __int128;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    // 10^-4 lies above 2^-14, 10^16 below 2^54.
    if (biased < 1023 - 14 || biased > 1023 + 53)
        return notANumber();
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t f = fraction | (std::uint64_t{1} << 52);
    const int e = biased - 1075;
    const int shift = 2 - e;  // from 1 to 68
    // ⌊log10 2^(e+52)⌋: the value's decimal exponent or one less.
    const int exponentGuess = ((e + 52) * 78913) >> 18;
    const int scale = 17 - exponentGuess;  // from 1 to 22
    if (scale < 0 || scale > 21)
        return notANumber();
    const auto power = static_cast<UInt128>(powersOfTen[scale]);
    const UInt128 scaled = (UInt128(f) << 2) * power;
    const bool closerBelow = fraction == 0 && biased > 1;
    const UInt128 below = scaled - (closerBelow ? power : 2 * power);
    const UInt128 above = scaled + 2 * power;
    const bool inclusive = (f & 1) == 0;
    const UInt128 mask = (UInt128(1) << shift) - 1;
    std::uint64_t low = static_cast<std::uint64_t>(below >> shift);
    if ((below & mask) != 0 || !inclusive)
        ++low;
    std::uint64_t high = static_cast<std::uint64_t>(above >> shift);
    if ((above & mask) == 0 && !inclusive)
        --high;
    // Drop digits while a multiple of the next power of ten still lies between the bounds.
    int dropped = 0;
    std::uint64_t unit = 1;
    while (dropped < 19) {
        const std::uint64_t nextLow = (low + 9) / 10;
        const std::uint64_t nextHigh = high / 10;
        if (nextLow > nextHigh)
            break;
        low = nextLow;
        high = nextHigh;
        unit *= 10;
        ++dropped;
    }
    // The candidate nearest the value: compare it with the midpoint between q and q + 1 (scaled, exact).
    const std::uint64_t whole = static_cast<std::uint64_t>(scaled >> shift);
    std::uint64_t q = whole / unit;
    const UInt128 midpoint = ((UInt128(2 * q + 1) * unit) << shift) >> 1;
    if (scaled > midpoint || (scaled == midpoint && (q & 1)))
        ++q;
    q = std::clamp(q, low, high);
    const auto mantissa = static_cast<std::int64_t>(q);
    return normalisedNarrow(negative ? -mantissa : mantissa, dropped - scale);
}

Decimal Decimal::fromInteger(std::int64_t value)
{
    return normalisedNarrow(value, 0);
}

double Decimal::toDouble() const
{
    if (isNaN())
        return std::nan("");
    const std::int64_t m = mantissa();
    const int e = exponent();
    // Exact operands give a correctly rounded result in one operation.
    if (m > -(std::int64_t{1} << 53) && m < (std::int64_t{1} << 53) && e >= -22 && e <= 22)
        return e >= 0 ? double(m) * exactPowers[e] : double(m) / exactPowers[-e];
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        // Interpolated values carry 17 digits, more than a double holds exactly, but every mantissa and the powers
        // up to 10^27 are exact in the 64-bit extended format: one rounded operation there, then rounding to a
        // double. The two roundings agree unless the first lands exactly halfway between two doubles.
        static constexpr long double extendedPowers[] = {
            1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
            1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
        if (e >= -27 && e <= 27) {
            const long double power = extendedPowers[e < 0 ? -e : e];
            const long double extended = e < 0 ? static_cast<long double>(m) / power : static_cast<long double>(m) * power;
            std::uint64_t significand = 0;  // the format's explicit 64-bit significand comes first in memory
            std::memcpy(&significand, &extended, sizeof significand);
            if ((significand & 0x7ff) != 0x400)
                return static_cast<double>(extended);
        }
    }
    // Correctly rounded through the standard reader, from a short scientific text on the stack.
    char text[48];  // at most 18 characters, "e" and 3 more
    char* const mark = std::to_chars(text, text + 24, m).ptr;
    *mark = 'e';
    const char* const end = std::to_chars(mark + 1, text + sizeof text, e).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

double Decimal::roughDouble() const
{
    const int e = exponent();
    if (isNaN() || e < -22 || e > 22)
        return toDouble();
    const auto m = static_cast<double>(mantissa());
    return e < 0 ? m / exactPowers[-e] : m * exactPowers[e];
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

Decimal Decimal::sumOfUnlike(Decimal a, Decimal b)
{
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

int Decimal::compareUnlike(Decimal a, Decimal b)
{
    const std::int64_t ma = a.mantissa();
    const std::int64_t mb = b.mantissa();
    const int ea = a.exponent();
    const int eb = b.exponent();
    const int signA = (ma > 0) - (ma < 0);
    const int signB = (mb > 0) - (mb < 0);
    if (ea == eb || signA != signB || signA == 0)
        return ma < mb ? -1 : ma > mb ? 1 : 0;
    // Same sign, both nonzero: line the mantissas up on the smaller exponent. Mantissas have at most 17 digits,
    // so from 17 digits apart, or when the lined-up one leaves 64 bits, the larger exponent has the larger size.
    const bool aLarger = ea > eb;
    const int shift = aLarger ? ea - eb : eb - ea;
    std::int64_t scaled = 0;
    if (shift >= maxDigits
        || __builtin_mul_overflow(aLarger ? ma : mb, static_cast<std::int64_t>(powersOfTen[shift]), &scaled))
        return (aLarger == (signA > 0)) ? 1 : -1;
    const std::int64_t left = aLarger ? scaled : ma;
    const std::int64_t right = aLarger ? mb : scaled;
    return left < right ? -1 : left > right ? 1 : 0;
}

Decimal Decimal::productOf(Decimal a, Decimal b)
{
    return normalised(Int128(a.mantissa()) * Int128(b.mantissa()), a.exponent() + b.exponent());
}


Decimal Decimal::sumOfProduct(Decimal a, Decimal d, Decimal r)
{
    return a + d * r;
}

inline Decimal Decimal::plusProductOf(Decimal a, std::int64_t md, int ed, Decimal r)
{
    const std::int64_t ma = a.mantissa();
    const std::int64_t mr = r.mantissa();
    if (ma == 0 || md == 0 || mr == 0) [[unlikely]]
        return sumOfProduct(a, normalisedNarrow(md, ed), r);
    // The product, exact, then rounded to 17 digits. Its trailing zeros stay: they change neither value nor sum.
    const auto sizeOf = [](std::int64_t m) { return m < 0 ? -static_cast<std::uint64_t>(m) : static_cast<std::uint64_t>(m); };
    int productExponent = ed + r.exponent();
    const std::uint64_t product =
        roundedToKeptDigits(static_cast<unsigned __int128>(sizeOf(md)) * sizeOf(mr), productExponent);
    // Where the rounded product could leave the exponent range, or the sum could pass 36 digits (more than one
    // division by a 64-bit power of ten rounds), the two operations answer.
    const int difference = a.exponent() - productExponent;
    if (productExponent < minExponent || productExponent > maxExponent - maxDigits || difference < 0
        || difference > 18) [[unlikely]]
        return sumOfProduct(a, normalisedNarrow(md, ed), r);
    const Int128 sum = Int128(ma) * powersOfTen[difference] + ((md < 0) != (mr < 0) ? -Int128(product) : Int128(product));
    return normalised(sum, productExponent);
}

Decimal Decimal::plusProduct(Decimal a, Decimal d, Decimal r)
{
    if (a.isNaN() || d.isNaN() || r.isNaN()) [[unlikely]]
        return notANumber();
    return plusProductOf(a, d.mantissa(), d.exponent(), r);
}

Decimal Decimal::interpolated(Decimal a, Decimal b, Decimal r)
{
    if (a.isNaN() || b.isNaN() || r.isNaN()) [[unlikely]]
        return notANumber();
    // The difference exactly, on the smaller exponent: when it keeps within 17 digits it is what b - a gives (that
    // rounds only beyond them), trailing zeros apart, which change no product.
    const int ea = a.exponent();
    const int eb = b.exponent();
    const int low = std::min(ea, eb);
    std::int64_t ma = a.mantissa();
    std::int64_t mb = b.mantissa();
    std::int64_t difference = 0;
    if (ea - low > maxDigits || eb - low > maxDigits
        || __builtin_mul_overflow(ma, static_cast<std::int64_t>(powersOfTen[ea - low]), &ma)
        || __builtin_mul_overflow(mb, static_cast<std::int64_t>(powersOfTen[eb - low]), &mb)
        || __builtin_sub_overflow(mb, ma, &difference) || difference >= static_cast<std::int64_t>(mantissaLimit)
        || difference <= -static_cast<std::int64_t>(mantissaLimit)) [[unlikely]]
        return plusProduct(a, b - a, r);
    return plusProductOf(a, difference, low, r);
}
