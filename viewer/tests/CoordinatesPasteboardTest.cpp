/*
 * Takes a coordinate through mime data and back: a property list dictionary with latitude and
 * longitude under one format name, plus readable text beside it. The first test writes with
 * mimeData and reads with coordinate, the second feeds hand-made bytes to the reader to pin what
 * it accepts. A parameterised suite repeats both directions under locales with a decimal comma,
 * because the text may follow the locale but the data must not.
 */
#include "viewer/CoordinatesPasteboard.h"

#include "platform/plist/PropertyList.h"
#include "platform/testing/ScopedLocale.h"
#include "ui/drawing/CoordinateText.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Must equal the format name that CoordinatesPasteboard reads. Under another name the refusal
// cases would still pass, since the reader would find no data, and only the accepting cases would
// fail.
const QString type = QStringLiteral("MorvaneCoordinatesPasteboardItem");

std::unique_ptr<QMimeData> holding(const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

QByteArray plist(const QVariant& value) { return PropertyList::toData(value, PropertyList::Format::Binary); }

TEST(CoordinatesPasteboardTest, WritesThePropertyListAndTheText)
{
    const auto data = CoordinatesPasteboard::mimeData({47.376887, 8.541694});
    const auto read = PropertyList::fromData(data->data(type));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toMap(), (QVariantMap{{QStringLiteral("latitude"), 47.376887}, {QStringLiteral("longitude"), 8.541694}}));
    QString shown;   // the text follows the user's locale (see CoordinateTextTest); the data does not
    appendCoordinateText(47.376887, 8.541694, shown);
    EXPECT_EQ(data->text(), shown);
    const auto back = CoordinatesPasteboard::coordinate(data.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->latitude, 47.376887);
    EXPECT_EQ(back->longitude, 8.541694);
}

TEST(CoordinatesPasteboardTest, ReadsOnlyAValidCoordinateDictionary)
{
    const QString lat = QStringLiteral("latitude");
    const QString lon = QStringLiteral("longitude");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    // Both keys must be present, in range, and every value in the dictionary must be a number: an
    // extra altitude is fine, an extra string refuses the whole. The truncated case keeps 20
    // bytes, which cuts off the trailer a binary property list ends with. NaN needs its own case
    // because it compares false with both limits, so a test for "below -90 or above 90" would let
    // it through.
    const Case cases[] = {
        {"binary dictionary", plist(QVariantMap{{lat, -33.5}, {lon, 151.25}}), true},
        {"whole numbers", plist(QVariantMap{{lat, qint64(10)}, {lon, qint64(-20)}}), true},
        {"an extra number", plist(QVariantMap{{lat, 1.0}, {lon, 2.0}, {QStringLiteral("altitude"), 3.0}}), true},
        {"nothing", QByteArray(), false},
        {"not a property list", QByteArrayLiteral("47.3769, 8.5417"), false},
        {"truncated", plist(QVariantMap{{lat, 1.0}, {lon, 2.0}}).left(20), false},
        {"an array", plist(QVariantList{1.0, 2.0}), false},
        {"no longitude", plist(QVariantMap{{lat, 1.0}}), false},
        {"a string value", plist(QVariantMap{{lat, QStringLiteral("1")}, {lon, 2.0}}), false},
        {"an extra string", plist(QVariantMap{{lat, 1.0}, {lon, 2.0}, {QStringLiteral("name"), QStringLiteral("x")}}), false},
        {"a boolean", plist(QVariantMap{{lat, true}, {lon, 2.0}}), false},
        {"latitude 91", plist(QVariantMap{{lat, 91.0}, {lon, 2.0}}), false},
        {"longitude -180.5", plist(QVariantMap{{lat, 1.0}, {lon, -180.5}}), false},
        {"not a number", plist(QVariantMap{{lat, std::numeric_limits<double>::quiet_NaN()}, {lon, 2.0}}), false},
    };
    // The temporary mime data lives until the end of the full expression, so the raw pointer is
    // valid for the whole call.
    for (const Case& c : cases)
        EXPECT_EQ(CoordinatesPasteboard::coordinate(holding(c.bytes).get()).has_value(), c.valid) << c.name;

    QMimeData textOnly;
    textOnly.setText(QStringLiteral("47.3769° N, 8.5417° E"));
    EXPECT_FALSE(CoordinatesPasteboard::coordinate(&textOnly));
    EXPECT_FALSE(CoordinatesPasteboard::coordinate(nullptr));
}

// The copied location is data: pasted in a locale with a decimal comma it lands where it was copied, to the digit.
class CoordinatesPasteboardInLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(CoordinatesPasteboardInLocale, PastedCoordinatesKeepTheirDecimals)
{
    const ScopedLocale locale(GetParam());
    ASSERT_TRUE(locale.isValid()) << locale.why();
    // The XML form is used because its numbers are text: a parser that follows a decimal-comma
    // locale would stop at the point and read 47.3769 as 47.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>latitude</key><real>47.3769</real><key>longitude</key><real>-8.5417</real>"
                           "</dict></plist>";
    const auto pasted = CoordinatesPasteboard::coordinate(holding(xml).get());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->latitude, 47.3769);
    EXPECT_EQ(pasted->longitude, -8.5417);

    const auto copied = CoordinatesPasteboard::mimeData({-33.868820, 151.209296});
    EXPECT_FALSE(copied->data(type).contains(',')) << copied->data(type).toStdString();
    const auto back = CoordinatesPasteboard::coordinate(copied.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->latitude, -33.868820);
    EXPECT_EQ(back->longitude, 151.209296);
}

// Test names may hold only letters, digits and underscores, so the suffix is cut to five
// characters: "de_DE.UTF-8" becomes "de_DE".
INSTANTIATE_TEST_SUITE_P(DecimalComma, CoordinatesPasteboardInLocale, ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

} // namespace
