#include "platform/defaults/DefaultsConversions.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

namespace {

// One input with its four expected readings; `name` serves only to identify the row in a failure
// message.
struct Case {
    const char* name;
    QVariant value;
    bool asBool;
    qint64 asInteger;
    double asDouble;
    // std::nullopt means the value has no text form, which is not the same as the empty text
    // expected for an empty string.
    std::optional<QString> asString;
};

// Returns an optional so that a row can tell text("") from std::nullopt.
std::optional<QString> text(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(DefaultsConversions, ReadsEveryTypeAsThePlatformDoes)
{
    // Some rows look inconsistent but follow from the leading-number rule. "2.5e3 units" is 2 as
    // an integer, since that scan stops at the point, but 2500 as a real. "0.5" as a string is
    // false because its leading integer is 0, while the real 0.4 is true. The twenty nines are
    // clamped as an integer yet read 1e20 as a real. Bytes holding "1" are not a string and read
    // as 0.
    const Case cases[] = {
        {"absent", QVariant(), false, 0, 0, std::nullopt},
        {"true", true, true, 1, 1, text("1")},
        {"false", false, false, 0, 0, text("0")},
        {"int 0", qint64(0), false, 0, 0, text("0")},
        {"int 5", qint64(5), true, 5, 5, text("5")},
        {"int -1", qint64(-1), true, -1, -1, text("-1")},
        {"plain int", 7, true, 7, 7, text("7")},
        {"real 2.9", 2.9, true, 2, 2.9, text("2.9")},
        {"real -2.9", -2.9, true, -2, -2.9, text("-2.9")},
        {"real 0.4", 0.4, true, 0, 0.4, text("0.4")},
        {"real 3.0", 3.0, true, 3, 3, text("3")},
        {"real 0.0", 0.0, false, 0, 0, text("0")},
        {"real huge", 1e30, true, std::numeric_limits<qint64>::max(), 1e30, text("1e+30")},
        {"\"YES\"", QStringLiteral("YES"), true, 0, 0, text("YES")},
        {"\"yes\"", QStringLiteral("yes"), true, 0, 0, text("yes")},
        {"\"true\"", QStringLiteral("true"), true, 0, 0, text("true")},
        {"\"TRUE\"", QStringLiteral("TRUE"), true, 0, 0, text("TRUE")},
        {"\"  Y\"", QStringLiteral("  Y"), true, 0, 0, text("  Y")},
        {"\"NO\"", QStringLiteral("NO"), false, 0, 0, text("NO")},
        {"\"false\"", QStringLiteral("false"), false, 0, 0, text("false")},
        {"\"1\"", QStringLiteral("1"), true, 1, 1, text("1")},
        {"\"0\"", QStringLiteral("0"), false, 0, 0, text("0")},
        {"\"007\"", QStringLiteral("007"), true, 7, 7, text("007")},
        {"\" -3\"", QStringLiteral(" -3"), true, -3, -3, text(" -3")},
        {"\"+4\"", QStringLiteral("+4"), true, 4, 4, text("+4")},
        {"\"3.9\"", QStringLiteral("3.9"), true, 3, 3.9, text("3.9")},
        {"\"0.5\"", QStringLiteral("0.5"), false, 0, 0.5, text("0.5")},
        {"\".5\"", QStringLiteral(".5"), false, 0, 0.5, text(".5")},
        {"\"2.5e3 units\"", QStringLiteral("2.5e3 units"), true, 2, 2500, text("2.5e3 units")},
        {"\"12abc\"", QStringLiteral("12abc"), true, 12, 12, text("12abc")},
        {"\"abc\"", QStringLiteral("abc"), false, 0, 0, text("abc")},
        {"\"\"", QString(QLatin1String("")), false, 0, 0, text("")},
        {"\"99999999999999999999\"", QStringLiteral("99999999999999999999"), true,
         std::numeric_limits<qint64>::max(), 1e20, text("99999999999999999999")},
        {"data", QByteArray("1"), false, 0, 0, std::nullopt},
        {"array", QVariantList{qint64(1)}, false, 0, 0, std::nullopt},
        {"dictionary", QVariantMap{{QStringLiteral("a"), true}}, false, 0, 0, std::nullopt},
        {"date", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), false, 0, 0, std::nullopt},
    };
    // The checks are EXPECT, so a failing row does not stop the rows after it.
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultsConversions::toBool(c.value), c.asBool) << c.name;
        EXPECT_EQ(DefaultsConversions::toInteger(c.value), c.asInteger) << c.name;
        // Allows a few units in the last place, since some expected reals are parsed from decimal
        // text.
        EXPECT_DOUBLE_EQ(DefaultsConversions::toDouble(c.value), c.asDouble) << c.name;
        EXPECT_EQ(DefaultsConversions::toString(c.value), c.asString) << c.name;
    }
}
