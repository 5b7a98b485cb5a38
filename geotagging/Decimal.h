#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QString;

// An exact base-10 number with a not-a-number value, as track logs write their values. It keeps up to 17
// significant digits (every number a device writes from a double, and more than any receiver measures) and packs
// into one 64-bit word, because a track point holds eleven of them. Results of arithmetic are rounded to 17
// digits, halves away from zero.
// A deliberate limit: a general-purpose decimal type would keep 38 digits, so a value written with more than 17
// significant digits is read rounded to 17 here; no track log value needs more, and the single word halves the
// memory of a large log.
class Decimal {
public:
    static constexpr int maxDigits = 17;
    static constexpr int minExponent = -40;
    static constexpr int maxExponent = 22;

    constexpr Decimal() = default;  // zero

    // "." is the decimal separator whatever the locale; white space around the number is allowed; anything else
    // that is not a number (and a number too large to hold) gives not-a-number.
    static Decimal fromString(std::string_view text);
    static Decimal fromString(const QString& text);
    // The shortest decimal text that reads back as the same double; not-a-number for NaN and infinities.
    static Decimal fromDouble(double value);
    static Decimal fromInteger(std::int64_t value);
    static constexpr Decimal notANumber() { return Decimal(specialCode); }

    bool isNaN() const { return m_bits == specialCode; }
    std::int64_t mantissa() const { return static_cast<std::int64_t>(m_bits) >> exponentBits; }
    int exponent() const { return static_cast<int>(m_bits & exponentMask) + minExponent; }

    double toDouble() const;
    // Within a few units in the last place, quicker: for comparisons with a margin.
    double roughDouble() const;
    std::string toStdString() const;  // plain notation: "10.2", "-0.005", "1200", "NaN"
    QString toString() const;

    // The arithmetic is inline where it is quick (equal exponents, results already in form), because matching
    // a photo to a track log interpolates several values with it; the general cases are out of line.
    friend Decimal operator+(Decimal a, Decimal b)
    {
        if (a.isNaN() || b.isNaN())
            return notANumber();
        if (a.mantissa() == 0)
            return b;
        if (b.mantissa() == 0)
            return a;
        if (a.exponent() == b.exponent())  // two mantissas below 10^17: the 64-bit sum cannot overflow
            return normalisedNarrow(a.mantissa() + b.mantissa(), a.exponent());
        return sumOfUnlike(a, b);
    }
    friend Decimal operator-(Decimal a, Decimal b) { return a + (-b); }
    friend Decimal operator*(Decimal a, Decimal b)
    {
        if (a.isNaN() || b.isNaN())
            return notANumber();
        std::int64_t product = 0;
        if (!__builtin_mul_overflow(a.mantissa(), b.mantissa(), &product))
            return normalisedNarrow(product, a.exponent() + b.exponent());
        return productOf(a, b);
    }
    // a + d × r rounded as those two operations round (the product to 17 digits, then the sum): interpolation's
    // step, in one pass.
    static Decimal plusProduct(Decimal a, Decimal d, Decimal r);
    // a + (b − a) × r rounded as those three operations round.
    static Decimal interpolated(Decimal a, Decimal b, Decimal r);
    Decimal operator-() const
    {
        // The negated mantissa is as short as the mantissa: the form stays normalised.
        if (isNaN())
            return *this;
        return Decimal((static_cast<std::uint64_t>(-mantissa()) << exponentBits) | (m_bits & exponentMask));
    }
    // -1, 0 or 1 as a is below, equal to or above b; for numbers (not-a-number compares as 0 with anything).
    static int compare(Decimal a, Decimal b)
    {
        if (a == b || a.isNaN() || b.isNaN())
            return 0;
        if (a.exponent() == b.exponent())
            return a.mantissa() < b.mantissa() ? -1 : 1;
        return compareUnlike(a, b);
    }

    // Equal values compare equal (the form is normalised); not-a-number equals itself so that records compare.
    friend bool operator==(Decimal a, Decimal b) = default;

    // One word for an optional decimal: a bit pattern that no decimal uses stands for "absent".
    static constexpr std::uint64_t absentBits = (std::uint64_t{1} << 6) | 63;
    std::uint64_t bits() const { return m_bits; }
    static Decimal fromBits(std::uint64_t bits) { return Decimal(bits); }

private:
    static constexpr int exponentBits = 6;
    static constexpr std::uint64_t exponentMask = (1u << exponentBits) - 1;
    static constexpr std::uint64_t specialCode = 63;  // exponent code with mantissa 0: not-a-number

    constexpr explicit Decimal(std::uint64_t bits) : m_bits(bits) {}
    [[gnu::always_inline]] static inline Decimal normalised(__int128 mantissa, int exponent);
    // The same for a mantissa in 64 bits. Most results of arithmetic are already in form (below 10^17, no trailing
    // zero, exponent in range): they are packed at once.
    static Decimal normalisedNarrow(std::int64_t mantissa, int exponent)
    {
        constexpr std::int64_t limit = 100'000'000'000'000'000;  // 10^maxDigits
        if (mantissa % 10 != 0 && mantissa < limit && mantissa > -limit && exponent >= minExponent
            && exponent <= maxExponent) [[likely]]
            return Decimal((static_cast<std::uint64_t>(mantissa) << exponentBits)
                           | static_cast<std::uint64_t>(exponent - minExponent));
        return normalisedNarrowSlowly(mantissa, exponent);
    }
    static Decimal normalisedNarrowSlowly(std::int64_t mantissa, int exponent);
    static Decimal sumOfUnlike(Decimal a, Decimal b);    // exponents differ, neither is zero or not-a-number
    static Decimal productOf(Decimal a, Decimal b);      // mantissas' product beyond 64 bits
    [[gnu::noinline]] static Decimal sumOfProduct(Decimal a, Decimal d, Decimal r);  // a + d * r, step by step
    [[gnu::always_inline]] static inline Decimal plusProductOf(Decimal a, std::int64_t md, int ed, Decimal r);  // d below 10^17, in any form
    static int compareUnlike(Decimal a, Decimal b);      // exponents differ
    // Not-a-number (which no digits give) when the text is not plain digits: an optional would be returned through
    // memory, one byte stored and a word loaded, which stalls the load.
    static Decimal fromPlainDigits(std::string_view digits, bool negative);
    static Decimal shortestOfDouble(double value);  // not-a-number outside the range it serves

    std::uint64_t m_bits = static_cast<std::uint64_t>(-minExponent);  // mantissa 0, exponent 0
};
