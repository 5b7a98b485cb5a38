/*
 * Checks the coordinate text through both overloads. The table passes its locale explicitly, so it
 * leaves the process-wide formatter alone; the second test is the one that uses it.
 */
#include "ui/drawing/CoordinateText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Case {
    const char* name;
    double latitude;
    double longitude;
    QLocale locale;
    QString expected; // appended after the prefix
};

TEST(CoordinateTextTest, AppendsTheTextOfValidCoordinatesOnly)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"north east", 47.376887, 8.541694, english, QStringLiteral("47.3769° N, 8.5417° E")},
        {"south west", -33.86882, -70.66927, english, QStringLiteral("33.8688° S, 70.6693° W")},
        {"zero is north and east", 0, 0, english, QStringLiteral("0.0000° N, 0.0000° E")},
        {"edges", -90, 180, english, QStringLiteral("90.0000° S, 180.0000° E")},
        {"decimal comma", 47.376887, 8.541694, german, QStringLiteral("47,3769° N, 8,5417° E")},
        {"latitude 91", 91, 8.5, english, QString()},
        {"longitude -180.5", 10, -180.5, english, QString()},
        {"not a number", nan, 8.5, english, QString()},
    };
    for (const Case& c : cases) {
        // The prefix shows that the text is appended, and that an invalid coordinate leaves what
        // was there untouched.
        QString text = QStringLiteral("At ");
        appendCoordinateText(c.latitude, c.longitude, text, c.locale);
        EXPECT_EQ(text, QStringLiteral("At ") + c.expected) << c.name;
    }
}

// The formatter is created once per process, so this test needs the default locale to be unchanged
// since its first use; otherwise the comparison with `before` fails.
TEST(CoordinateTextTest, TheUserLocaleFormatterIsKeptFromItsFirstUse)
{
    QString first;
    appendCoordinateText(1.5, 2.5, first);
    const QLocale before;
    // Picks a locale with the other decimal sign, so a formatter made anew would give 1,5000
    // instead of 1.5000, or the reverse.
    QLocale::setDefault(QLocale(before.decimalPoint() == QLatin1Char(',') ? QLocale::English : QLocale::German));
    QString second;
    appendCoordinateText(1.5, 2.5, second);
    // Put back before the checks, so later tests see the original default whatever the outcome.
    QLocale::setDefault(before);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(first.endsWith(QStringLiteral("° N, ") + before.toString(2.5, 'f', 4) + QStringLiteral("° E")))
        << first.toStdString();
}

} // namespace
