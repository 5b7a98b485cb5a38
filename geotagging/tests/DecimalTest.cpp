#include "geotagging/Decimal.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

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
        const Decimal plain = Decimal::fromString(std::string_view(text));
        const Decimal general = Decimal::fromString(std::string_view(text + "e0"));
        EXPECT_EQ(plain.bits(), general.bits()) << text;
    }
}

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
    EXPECT_EQ(Decimal::compare(Decimal::notANumber(), d("1")), 0);
}

// Sums and products whose exact value has more digits than are kept: the rounding of each, with the smaller operand
// from just below the kept digits to far below them, on either side of zero (values from the plain 128-bit path).
TEST(Decimal, RoundsSumsAndProductsBeyondTheKeptDigits)
{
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
