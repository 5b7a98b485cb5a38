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
    std::string toStdString() const;  // plain notation: "10.2", "-0.005", "1200", "NaN"
    QString toString() const;

    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator*(Decimal a, Decimal b);
    Decimal operator-() const;
    // -1, 0 or 1 as a is below, equal to or above b; for numbers (not-a-number compares as 0 with anything).
    static int compare(Decimal a, Decimal b);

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
    static Decimal normalised(__int128 mantissa, int exponent);
    static Decimal normalisedNarrow(std::int64_t mantissa, int exponent);
    static std::optional<Decimal> fromPlainDigits(std::string_view digits, bool negative);

    std::uint64_t m_bits = static_cast<std::uint64_t>(-minExponent);  // mantissa 0, exponent 0
};
