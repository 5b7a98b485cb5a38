/*
 * Checks Decimal, a number kept to 17 significant digits with a decimal exponent, from reading
 * text through arithmetic to conversion from and to double. The earlier tests mainly compare with
 * tables of expected texts; the later ones run seeded random values against independent
 * computations: 128-bit integers, the standard library's number conversions, or the same result
 * reached by separate operations. Many checks go through fromString and toStdString, so a fault in
 * reading or writing text shows up across the tests, and the first test is the place to start.
 * referenceText and randomDecimal serve the random tests near the end.
 */
#include "geotagging/Decimal.h"

#include <QString>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

// Results come out in one plain form: no exponent, plus sign, negative zero or trailing zeros.
// Digits beyond 17 are rounded, halves away from zero, so 0.123456789012345675 ends in 68. A value
// too small becomes 0 (1e-45), one too large NaN (1e40), and a zero stays 0 even with a huge
// exponent. White space is accepted around the number but not inside it, and other characters left
// over after the number make the whole text NaN.
TEST(Decimal, ReadsTextsAsWritten)
{
    struct Case {
        const char* text;
        const char* expected;  // toStdString of the result
    } const cases[] = {
        {"47.644548", "47.644548"},
        {"-122.084050000000000", "-122.08405"},
        {"0", "0"},
        {"-0", "0"},
        {"+1.5", "1.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e3", "1000"},
        {"1.25E-2", "0.0125"},
        {"  12.5\n\t", "12.5"},
        {"00012.0100", "12.01"},
        {"47.644548000000001", "47.644548000000001"},
        {"0.000000000000000000000000000000000000001", "0.000000000000000000000000000000000000001"},
        {"1e-45", "0"},
        {"123456789012345678", "123456789012345680"},
        {"0.123456789012345675", "0.12345678901234568"},
        {"99999999999999999.5", "100000000000000000"},
        {"1e38", "100000000000000000000000000000000000000"},
        {"1e40", "NaN"},
        {"1e999999999999", "NaN"},
        {"0e999999999999", "0"},
        {"abc", "NaN"},
        {"", "NaN"},
        {" ", "NaN"},
        {".", "NaN"},
        {"-", "NaN"},
        {"1e", "NaN"},
        {"1.5abc", "NaN"},
        {"1,5", "NaN"},
        {"1 5", "NaN"},
        {"1..5", "NaN"},
        {"inf", "NaN"},
        {"nan", "NaN"},
        {"0x10", "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decimal::fromString(std::string_view(c.text)).toStdString(), c.expected) << c.text;
}

// Plain digit texts (the form logs write) read exactly as the same texts with an exponent, which take the general
// reading: random texts of every length around the 17-digit limit, with and without sign and point.
TEST(Decimal, PlainTextsReadAsWithExponent)
{
    std::mt19937_64 random(20260217);
    const auto digitText = [&](int length) {
        // A quarter of the draws take the remainder by 1, which is 0, so leading, inner and
        // trailing zeros turn up far more often than one in ten.
        std::string digits;
        for (int i = 0; i < length; ++i)
            digits += static_cast<char>('0' + random() % (random() % 4 == 0 ? 1 : 10));
        return digits;
    };
    for (int round = 0; round < 20000; ++round) {
        const int length = 1 + static_cast<int>(random() % 20);
        std::string text = digitText(length);
        if (random() % 3 != 0)
            text.insert(random() % (text.size() + 1), ".");
        if (random() % 3 == 0)
            text.insert(0, random() % 2 ? "-" : "+");
        // Appending e0 leaves the value alone but sends the text down the general path. Comparing
        // bits() demands the same stored form, not just the same printed value.
        const Decimal plain = Decimal::fromString(std::string_view(text));
        const Decimal general = Decimal::fromString(std::string_view(text + "e0"));
        EXPECT_EQ(plain.bits(), general.bits()) << text;
    }
}

// Texts of the same value must compare equal however they are written, as 10.20 and 1.02e1 do. NaN
// equals itself here, unlike a double's, which lets the tests below compare NaN results directly.
// NaN's bits must also differ from absentBits, or the two could not be told apart.
TEST(Decimal, EqualValuesCompareEqual)
{
    EXPECT_EQ(Decimal::fromString(std::string_view("10.20")), Decimal::fromString(std::string_view("1.02e1")));
    EXPECT_EQ(Decimal::notANumber(), Decimal::fromString(std::string_view("x")));
    EXPECT_NE(Decimal::fromString(std::string_view("1")), Decimal::notANumber());
    EXPECT_EQ(Decimal(), Decimal::fromInteger(0));
    EXPECT_NE(Decimal::notANumber().bits(), Decimal::absentBits);
}

TEST(Decimal, Arithmetic)
{
    const auto d = [](const char* text) { return Decimal::fromString(std::string_view(text)); };
    struct Case {
        // The operators run while the table is built. 0.6 × 0.3333333333333333 is
        // 0.19999999999999998, and adding 10 gives 10.19999999999999998, which 17 digits round to
        // 10.2. Subtracting 5e-18 from 1 leaves an exact half that rounds up to 1, while the
        // slightly larger 5.0000001e-18 gives seventeen nines: digits far below the kept ones must
        // still decide a half. NaN carries through sums and products, even times 0.
        Decimal result;
        const char* expected;
    } const cases[] = {
        {d("10.0") + d("0.2"), "10.2"},
        {d("10.6") - d("10.0"), "0.6"},
        {d("0.6") * Decimal::fromDouble(1.0 / 3.0), "0.19999999999999998"},
        {d("10.0") + d("0.6") * Decimal::fromDouble(1.0 / 3.0), "10.2"},  // rounded to 17 digits
        {d("20.0") + d("0.3") * Decimal::fromDouble(1.0 / 3.0), "20.1"},
        {d("1") + d("1e-30"), "1"},
        {d("1") - d("1e-30"), "1"},
        {d("1e20") + d("0.5"), "100000000000000000000"},
        {d("99999999999999999") + d("0.5"), "100000000000000000"},
        {d("99999999999999999") + d("0.4"), "99999999999999999"},
        {d("-99999999999999999") - d("0.5"), "-100000000000000000"},
        {d("1") - d("0.00000000000000005"), "0.99999999999999995"},
        {d("1") - d("0.000000000000000005"), "1"},
        {d("1") - d("0.0000000000000000050000001"), "0.99999999999999999"},
        {d("1e22") * d("1e22"), "NaN"},
        {d("1e-30") * d("1e-30"), "0"},
        {d("2") * d("-3.5"), "-7"},
        {d("5") - d("5"), "0"},
        {-d("5"), "-5"},
        {d("1") + Decimal::notANumber(), "NaN"},
        {Decimal::notANumber() * d("0"), "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result.toStdString(), c.expected);
}

TEST(Decimal, ConvertsToAndFromDouble)
{
    // The expected texts are the shortest digits that read back as the same double, so 0.1 gives
    // 0.1 and not its long binary expansion. Infinity has no Decimal form and becomes NaN.
    EXPECT_EQ(Decimal::fromDouble(0.1).toStdString(), "0.1");
    EXPECT_EQ(Decimal::fromDouble(-1.5e-7).toStdString(), "-0.00000015");
    EXPECT_EQ(Decimal::fromDouble(1.0 / 3.0).toStdString(), "0.3333333333333333");
    EXPECT_TRUE(Decimal::fromDouble(std::nan("")).isNaN());
    EXPECT_TRUE(Decimal::fromDouble(INFINITY).isNaN());
    EXPECT_DOUBLE_EQ(Decimal::fromString(std::string_view("47.644548000000001")).toDouble(), 47.644548000000001);
    EXPECT_EQ(Decimal::fromString(std::string_view("1e21")).toDouble(), 1e21);
    EXPECT_EQ(Decimal::fromString(std::string_view("0.1")).toDouble(), 0.1);
    EXPECT_TRUE(std::isnan(Decimal::notANumber().toDouble()));
    EXPECT_EQ(Decimal::fromString(QStringLiteral("-3.25")).toString(), QStringLiteral("-3.25"));
}

TEST(Decimal, Compares)
{
    const auto d = [](const char* text) { return Decimal::fromString(std::string_view(text)); };
    // expected is the sign of a minus b. Several rows set values with very different exponents
    // against each other, where looking at the digits alone would mislead: 1e22 has one
    // significant digit against seventeen nines but is larger.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } const cases[] = {
        {"180", "180.0", 0},     {"180.01", "180", 1},   {"-180.01", "-180", -1}, {"0", "-0.0001", 1},
        {"1e22", "99999999999999999", 1},                {"-1e22", "-99999999999999999", -1},
        {"1e-40", "0", 1},       {"0", "0", 0},           {"2.5", "10", -1},       {"-3", "2", -1},
        {"99999999999999999", "1e17", -1},               {"0.00000000000000001", "1e-40", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decimal::compare(d(c.a), d(c.b)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(Decimal::compare(d(c.b), d(c.a)), -c.expected) << c.b << " " << c.a;
    }
    // Comparison with NaN yields 0 although == calls the two different, so a result of 0 means
    // equal only when neither side is NaN.
    EXPECT_EQ(Decimal::compare(Decimal::notANumber(), d("1")), 0);
}

// Sums and products whose exact value has more digits than are kept: the rounding of each, with the smaller operand
// from just below the kept digits to far below them, on either side of zero (values from the plain 128-bit path).
TEST(Decimal, RoundsSumsAndProductsBeyondTheKeptDigits)
{
    // Each row gives a + b, a − b and a × b as text. For 12345678901234567 and -0.5 the exact sum
    // ends in 566.5 and rounds to 567, the difference ends in 567.5 and rounds to 568; with a
    // negative a the halves move down instead, away from zero. A product can also run out of
    // decimal places: 1.2345678901234567 × 1e-30 keeps eleven digits, ending at the fortieth
    // place.
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
        const char* difference;
        const char* product;
    } const cases[] = {
        {"12345678901234567", "0.4", "12345678901234567", "12345678901234567", "4938271560493826.8"},
        {"12345678901234567", "-0.5", "12345678901234567", "12345678901234568", "-6172839450617283.5"},
        {"12345678901234567", "0.5", "12345678901234568", "12345678901234567", "6172839450617283.5"},
        {"12345678901234567", "7.77e-5", "12345678901234567", "12345678901234567", "959259250625.92586"},
        {"12345678901234567", "-3e-21", "12345678901234567", "12345678901234567", "-0.000037037036703703701"},
        {"12345678901234567", "1e-30", "12345678901234567", "12345678901234567", "0.000000000000012345678901234567"},
        {"12345678901234567", "49999999999999999e-40", "12345678901234567", "12345678901234567", "0.000000061728394506172834"},
        {"12345678901234567", "-0.000000000000000000123", "12345678901234567", "12345678901234567", "-0.0015185185048518517"},
        {"-98765432109876543", "0.4", "-98765432109876543", "-98765432109876543", "-39506172843950617"},
        {"-98765432109876543", "-0.5", "-98765432109876544", "-98765432109876543", "49382716054938272"},
        {"-98765432109876543", "0.5", "-98765432109876543", "-98765432109876544", "-49382716054938272"},
        {"-98765432109876543", "7.77e-5", "-98765432109876543", "-98765432109876543", "-7674074074937.4074"},
        {"-98765432109876543", "-3e-21", "-98765432109876543", "-98765432109876543", "0.00029629629632962963"},
        {"-98765432109876543", "1e-30", "-98765432109876543", "-98765432109876543", "-0.000000000000098765432109876543"},
        {"-98765432109876543", "49999999999999999e-40", "-98765432109876543", "-98765432109876543", "-0.00000049382716054938271"},
        {"-98765432109876543", "-0.000000000000000000123", "-98765432109876543", "-98765432109876543", "0.012148148149514815"},
        {"99999999999999999", "0.4", "99999999999999999", "99999999999999999", "40000000000000000"},
        {"99999999999999999", "-0.5", "99999999999999999", "100000000000000000", "-50000000000000000"},
        {"99999999999999999", "0.5", "100000000000000000", "99999999999999999", "50000000000000000"},
        {"99999999999999999", "7.77e-5", "99999999999999999", "99999999999999999", "7769999999999.9999"},
        {"99999999999999999", "-3e-21", "99999999999999999", "99999999999999999", "-0.0003"},
        {"99999999999999999", "1e-30", "99999999999999999", "99999999999999999", "0.000000000000099999999999999999"},
        {"99999999999999999", "49999999999999999e-40", "99999999999999999", "99999999999999999", "0.00000049999999999999999"},
        {"99999999999999999", "-0.000000000000000000123", "99999999999999999", "99999999999999999", "-0.0123"},
        {"-50000000000000005", "0.4", "-50000000000000005", "-50000000000000005", "-20000000000000002"},
        {"-50000000000000005", "-0.5", "-50000000000000006", "-50000000000000005", "25000000000000003"},
        {"-50000000000000005", "0.5", "-50000000000000005", "-50000000000000006", "-25000000000000003"},
        {"-50000000000000005", "7.77e-5", "-50000000000000005", "-50000000000000005", "-3885000000000.0004"},
        {"-50000000000000005", "-3e-21", "-50000000000000005", "-50000000000000005", "0.00015000000000000002"},
        {"-50000000000000005", "1e-30", "-50000000000000005", "-50000000000000005", "-0.000000000000050000000000000005"},
        {"-50000000000000005", "49999999999999999e-40", "-50000000000000005", "-50000000000000005", "-0.00000025000000000000002"},
        {"-50000000000000005", "-0.000000000000000000123", "-50000000000000005", "-50000000000000005", "0.0061500000000000006"},
        {"1.2345678901234567", "0.4", "1.6345678901234567", "0.8345678901234567", "0.49382715604938268"},
        {"1.2345678901234567", "-0.5", "0.7345678901234567", "1.7345678901234567", "-0.61728394506172835"},
        {"1.2345678901234567", "0.5", "1.7345678901234567", "0.7345678901234567", "0.61728394506172835"},
        {"1.2345678901234567", "7.77e-5", "1.2346455901234567", "1.2344901901234567", "0.000095925925062592586"},
        {"1.2345678901234567", "-3e-21", "1.2345678901234567", "1.2345678901234567", "-0.0000000000000000000037037036703703701"},
        {"1.2345678901234567", "1e-30", "1.2345678901234567", "1.2345678901234567", "0.0000000000000000000000000000012345678901"},
        {"1.2345678901234567", "49999999999999999e-40", "1.2345678901234567", "1.2345678901234567", "0.0000000000000000000000061728394506172834"},
        {"1.2345678901234567", "-0.000000000000000000123", "1.2345678901234567", "1.2345678901234567", "-0.00000000000000000015185185048518517"},
    };
    for (const Case& c : cases) {
        const Decimal a = Decimal::fromString(std::string_view(c.a));
        const Decimal b = Decimal::fromString(std::string_view(c.b));
        EXPECT_EQ((a + b).toStdString(), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ((b + a).toStdString(), c.sum) << c.b << " + " << c.a;
        EXPECT_EQ((a - b).toStdString(), c.difference) << c.a << " - " << c.b;
        EXPECT_EQ((a * b).toStdString(), c.product) << c.a << " * " << c.b;
    }
}

namespace {

// Straightforward reference arithmetic on the exact value in 128 bits: drop the digits beyond 17 in one rounding
// (halves away from zero), strip trailing zeros, keep the exponent range.
std::string referenceText(__int128 mantissa, int exponent)
{
    const auto powerOfTen = [](int n) {
        __int128 p = 1;
        for (int i = 0; i < n; ++i)
            p *= 10;
        return p;
    };
    const bool negative = mantissa < 0;
    __int128 size = negative ? -mantissa : mantissa;
    int digits = 1;
    // 10^38 is the largest power of ten a signed 128-bit integer holds, so the count stops at 39
    // before a larger one is formed.
    while (digits < 39 && size >= powerOfTen(digits))
        ++digits;
    if (digits > Decimal::maxDigits) {
        const __int128 divisor = powerOfTen(digits - Decimal::maxDigits);
        // 123456789012345675 has 18 digits: the divisor is 10, the remainder 5, and 5 × 2 reaches
        // 10, so it becomes 12345678901234568 with the exponent one higher.
        const __int128 remainder = size % divisor;
        size = size / divisor + (remainder * 2 >= divisor ? 1 : 0);
        exponent += digits - Decimal::maxDigits;
        // Rounding up can carry into an 18th digit: seventeen nines followed by a 5 become 10^17,
        // and dividing that by 10 loses nothing since its last digit is 0.
        if (size >= powerOfTen(Decimal::maxDigits)) {
            size /= 10;
            ++exponent;
        }
    }
    // Zero has to leave here, as the loop below would divide it by 10 without end.
    if (size == 0)
        return "0";
    while (size % 10 == 0) {
        size /= 10;
        ++exponent;
    }
    // Checked only after the zeros are stripped, since that raises the exponent. Callers must test
    // for this text and skip the comparison, because Decimal itself may turn such a value into 0
    // or NaN, or keep fewer digits.
    if (exponent < Decimal::minExponent || exponent > Decimal::maxExponent)
        return "out of range";
    // At most 17 digits remain, which fit 64 bits. Decimal is used here only to write the text,
    // with no digits left to round.
    const auto mantissa64 = static_cast<std::int64_t>(negative ? -size : size);
    return Decimal::fromString(std::to_string(mantissa64) + "e" + std::to_string(exponent)).toStdString();
}

Decimal randomDecimal(std::mt19937_64& random)
{
    const int digits = 1 + static_cast<int>(random() % Decimal::maxDigits);
    std::int64_t mantissa = 0;
    for (int i = 0; i < digits; ++i)
        mantissa = mantissa * 10 + static_cast<std::int64_t>(random() % 10);
    if (random() % 2)
        mantissa = -mantissa;
    const int exponent = -24 + static_cast<int>(random() % 30);
    return Decimal::fromString(std::to_string(mantissa) + "e" + std::to_string(exponent));
}

} // namespace

// The quick paths of the arithmetic and the conversions against plain reference computations, on random values
// of every length and sign and on the awkward ones (halfway between two doubles, 17 nines).
TEST(Decimal, QuickPathsAgreeWithReferenceComputations)
{
    std::mt19937_64 random(20261217);
    std::vector<Decimal> values;
    // The first three lie exactly halfway between two doubles once divided in 64-bit extended precision.
    for (const char* text : {"60193082052721004e-10", "76853884906083734e-19", "-77257708755245319e-17",
                             "18014398509481986", "18014398509481985", "-9007199254740993", "99999999999999999",
                             "0.99999999999999999", "4.5035996273704965e-7", "1e-40", "1e22", "0", "180", "-180"})
        values.push_back(Decimal::fromString(std::string_view(text)));
    while (values.size() < 20000)
        values.push_back(randomDecimal(random));

    for (std::size_t i = 0; i < values.size(); ++i) {
        const Decimal a = values[i];
        // 7919 shares no factor with the 20,000 values, so the step visits every index and each
        // value is the second operand exactly once.
        const Decimal b = values[(i * 7919 + 1) % values.size()];
        const std::string text = a.toStdString();
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(a.toDouble(), expected) << text;
        ASSERT_EQ((-a).toStdString(), (Decimal() - a).toStdString()) << text;

        // Mantissas have at most 17 digits, so their product stays below 10^34 and is exact in 128
        // bits.
        const std::int64_t ma = a.mantissa();
        const std::int64_t mb = b.mantissa();
        const int ea = a.exponent();
        const int eb = b.exponent();
        // Results beyond the exponent range are the range tests' business above.
        const std::string product = ma == 0 || mb == 0 ? "0" : referenceText(__int128(ma) * mb, ea + eb);
        if (product != "out of range") {
            ASSERT_EQ((a * b).toStdString(), product) << text << " * " << b.toStdString();
        }
        const int low = std::min(ea, eb);
        // Bringing both to the lower exponent multiplies one mantissa by up to 10^20, which keeps
        // it under 10^37 and the sum exact; a much wider gap could overflow, so it is left out.
        // With 15e-1 and 2e1 the low exponent is -1, the scaled values are 15 and 200, and the sum
        // is 215e-1, or 21.5.
        if (std::abs(ea - eb) <= 20) {
            __int128 sa = ma, sb = mb;
            for (int k = low; k < ea; ++k)
                sa *= 10;
            for (int k = low; k < eb; ++k)
                sb *= 10;
            const __int128 sum = sa + sb;
            const std::string total = sum == 0 ? "0" : referenceText(sum, low);
            if (total != "out of range") {
                ASSERT_EQ((a + b).toStdString(), total) << text << " + " << b.toStdString();
            }
            const int order = sa < sb ? -1 : sa > sb ? 1 : 0;
            ASSERT_EQ(Decimal::compare(a, b), order) << text << " <> " << b.toStdString();
        }

        const double real = std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, -8 + int(random() % 24));
        char shortest[64];
        // to_chars writes the shortest text that reads back as the same double and adds no
        // terminator, so the text is bounded by end.
        const char* end = std::to_chars(shortest, shortest + sizeof shortest, real).ptr;
        ASSERT_EQ(Decimal::fromDouble(real), Decimal::fromString(std::string_view(shortest, std::size_t(end - shortest))))
            << real;
        ASSERT_EQ(Decimal::fromDouble(-real), -Decimal::fromDouble(real)) << real;
    }
}

// The shortest digits of a double, found in integers, against the standard library's shortest scientific text:
// random values of every magnitude the quick way serves and beyond it, powers of two (whose lower neighbour is
// nearer), their neighbours, and short decimals with theirs.
TEST(Decimal, ShortestDigitsOfDoublesAsTheStandardLibraryWritesThem)
{
    // Values outside Decimal's range go through fromString as well, so fromDouble must agree on
    // them too: the largest double has to give NaN and 5e-324 has to give 0.
    const auto reference = [](double value) {
        char text[64];
        const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
        return Decimal::fromString(std::string_view(text, std::size_t(end - text)));
    };
    std::mt19937_64 random(7);
    std::vector<double> values = {0.5, 0.25, 0.1, 0.3, 1.0 / 3, 2.0 / 3, 1e-4, 1e16, 123.25, 359.99999999999994,
                                  5e-324, 2.2250738585072014e-308, 1.7976931348623157e308};
    for (int power = -80; power <= 80; ++power) {
        const double p = std::ldexp(1.0, power);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
    }
    while (values.size() < 300'000) {
        std::uint64_t bits = random();
        const auto biased = static_cast<std::uint64_t>(1000 + random() % 90);  // about 1e-7 to 1e20
        // Keeps the 52 fraction bits and puts the chosen exponent above them with the sign bit
        // clear. With the bias of 1023, 1000 to 1089 stands for 2^-23 to 2^66.
        bits = (bits & ((std::uint64_t{1} << 52) - 1)) | (biased << 52);
        if (random() % 8 == 0)
            bits &= ~((std::uint64_t{1} << 52) - 1);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        // For example 12345 / 10^3 is 12.345, short to write, while the doubles beside it can need
        // up to 17 digits.
        const double shortDecimal = static_cast<double>(random() % 100'000) / std::pow(10.0, int(random() % 9));
        values.insert(values.end(), {shortDecimal, std::nextafter(shortDecimal, 0.0), std::nextafter(shortDecimal, INFINITY)});
    }
    for (const double value : values) {
        ASSERT_EQ(Decimal::fromDouble(value), reference(value)) << std::setprecision(17) << value;
        ASSERT_EQ(Decimal::fromDouble(-value), -reference(value)) << std::setprecision(17) << value;
    }
}

// a + d × r and a + (b − a) × r in one pass against the operations, on the values interpolation meets
// (coordinates, small differences, ratios with 16 or 17 digits), on random values of every length and exponent
// (where the one pass hands over to the operations), and on the carries and zeros.
TEST(Decimal, PlusProductAndInterpolationRoundAsTheOperations)
{
    const auto d = [](const char* text) { return Decimal::fromString(std::string_view(text)); };
    std::mt19937_64 random(17);
    struct Triple {
        // factor has two roles: the multiplier in plusProduct and the end value in interpolated.
        Decimal a, factor, ratio;
    };
    // In plusProduct, 99999999999999999 + 1 × 0.5 is a half that carries to 10^17, while
    // 0.99999999999999999 + 1e-17 × 0.49999999999999999 falls just short of a half and must not
    // move. 1e-30 × 1e-20 vanishes to 0 before it is added, and -1.5e-17 + 3e-17 × 0.5 cancels to
    // 0.
    std::vector<Triple> triples = {
        {d("99999999999999999"), d("1"), d("0.5")},          {d("-99999999999999999"), d("-1"), d("0.5")},
        {d("1"), d("-1"), d("1")},                            {d("0"), d("3"), d("0.25")},
        {d("47.5"), d("0"), d("0.3")},                        {d("47.5"), d("2"), d("0")},
        {d("1e-40"), d("1e-30"), d("1e-20")},                 {d("1e22"), d("99999999999999999"), d("1e5")},
        {Decimal::notANumber(), d("1"), d("0.5")},            {d("1"), Decimal::notANumber(), d("0.5")},
        {d("0.99999999999999999"), d("0.00000000000000001"), d("0.49999999999999999")},
        {d("-0.000000000000000015"), d("0.00000000000000003"), d("0.5")},
    };
    for (int i = 0; i < 100'000; ++i) {
        const double ratio = std::ldexp(static_cast<double>(random() >> 11), -53);
        const Decimal a = d((std::to_string(47 + int(random() % 3)) + "." + std::to_string(random() % 10'000'000)).c_str());
        // A step of -1000 to 1000 units of 1e-7; -250 becomes -250e-7, or -0.000025.
        const Decimal step = d(std::to_string(int(random() % 2001) - 1000).append("e-7").c_str());
        // plusProduct takes the difference as its factor and interpolated the end value, so each
        // gets a triple shaped for it; both forms then run on all triples.
        triples.push_back({a, step, Decimal::fromDouble(ratio)});
        triples.push_back({a, a + step, Decimal::fromDouble(ratio)});
        triples.push_back({randomDecimal(random), randomDecimal(random), randomDecimal(random)});
        triples.push_back({randomDecimal(random), randomDecimal(random), Decimal::fromDouble(ratio)});
    }
    for (const Triple& t : triples) {
        // The expected value is rounded twice, once after the product and once after the sum, so
        // the one pass must reproduce both roundings rather than round the exact result once. NaN
        // results match too, as NaN equals itself.
        ASSERT_EQ(Decimal::plusProduct(t.a, t.factor, t.ratio), t.a + t.factor * t.ratio)
            << t.a.toStdString() << " + " << t.factor.toStdString() << " × " << t.ratio.toStdString();
        ASSERT_EQ(Decimal::interpolated(t.a, t.factor, t.ratio), t.a + (t.factor - t.a) * t.ratio)
            << t.a.toStdString() << " to " << t.factor.toStdString() << " at " << t.ratio.toStdString();
    }
}
