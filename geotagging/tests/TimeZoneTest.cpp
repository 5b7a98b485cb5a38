/*
 * Tests the time zone value itself: the names it shows, the texts it can be looked up by and its
 * offset at a given moment. A zone has an identifier and may carry a preferred name, which goes
 * with the value and takes precedence in display. The last test holds three readers of a photo's
 * stored zone against each other, TimeZone, PHAsset and PHTimeZoneIdentifier, which must agree on
 * the offset in seconds.
 */
#include "geotagging/TimeZone.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHTimeZoneIdentifier.h"

#include <gtest/gtest.h>

TEST(TimeZone, DisplayNames)
{
    // Etc names count hours west of Greenwich as positive, so the display name flips the sign:
    // Etc/GMT+5 shows as GMT-5. Etc/GMT without a number is shown as it is.
    struct Case {
        const char* identifier;
        const char* displayName;
    } const cases[] = {
        {"Etc/GMT+5", "GMT-5"}, {"Etc/GMT-10", "GMT+10"}, {"Etc/GMT-14", "GMT+14"},
        {"Asia/Tokyo", "Asia/Tokyo"}, {"Etc/GMT", "Etc/GMT"}, {"GMT", "GMT"},
    };
    for (const Case& c : cases) {
        const auto zone = TimeZone::fromIdentifier(QString::fromLatin1(c.identifier));
        ASSERT_TRUE(zone) << c.identifier;
        EXPECT_EQ(zone->identifier(), QString::fromLatin1(c.identifier));
        EXPECT_FALSE(zone->preferredName());
        EXPECT_EQ(zone->displayName(), QString::fromLatin1(c.displayName)) << c.identifier;
    }
}

TEST(TimeZone, PreferredNameTravelsWithTheValue)
{
    auto zone = *TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"));
    zone.setPreferredName(QStringLiteral("CET"));
    const TimeZone copy = zone;
    EXPECT_EQ(copy.displayName(), QStringLiteral("CET"));
    // A null string as the preferred name acts as if there were none, and the identifier is shown
    // again.
    zone.setPreferredName(QString());
    EXPECT_EQ(zone.displayName(), QStringLiteral("Europe/Berlin"));
    // The sign flip applies to a preferred name as well, not just to the identifier.
    zone.setPreferredName(QStringLiteral("Etc/GMT+2"));
    EXPECT_EQ(zone.displayName(), QStringLiteral("GMT-2"));
    zone.setPreferredName(std::nullopt);
    EXPECT_FALSE(zone.preferredName());
    // The name belongs to the one value: looking the zone up again gives it without a name,
    // whatever was set on an earlier value.
    EXPECT_FALSE(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"))->preferredName());
}

TEST(TimeZone, LooksUpAbbreviationsThenIdentifiers)
{
    // Look-up is exact: est, europe/paris and a leading space are all refused. In GMT+5 the sign
    // has its everyday meaning and gives GMT+05:00, unlike in the Etc names. Etc/GMT-15 is
    // refused, while Etc/GMT-14 in the test above is known.
    struct Case {
        const char* text;
        const char* identifier;  // nullptr: no zone
        const char* displayName;
    } const cases[] = {
        {"EST", "America/New_York", "EST"},
        {"CET", "Europe/Paris", "CET"},
        {"ChST", "Pacific/Guam", "ChST"},
        {"GMT", "GMT", "GMT"},
        {"UTC", "UTC", "UTC"},
        {"Europe/Paris", "Europe/Paris", "Europe/Paris"},
        {"America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
        {"Etc/GMT-3", "Etc/GMT-3", "GMT+3"},
        {"Etc/GMT+12", "Etc/GMT+12", "GMT-12"},
        {"GMT+5", "GMT+05:00", "GMT+5"},
        {"GMT-0330", "GMT-03:30", "GMT-0330"},
        {"Etc/GMT-15", nullptr, nullptr},
        {"Nowhere/Nothing", nullptr, nullptr},
        {"europe/paris", nullptr, nullptr},
        {"est", nullptr, nullptr},
        {"", nullptr, nullptr},
        {" EST", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto zone = TimeZone::fromAbbreviationOrIdentifier(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, since the lines below dereference the zone.
        ASSERT_EQ(zone.has_value(), c.identifier != nullptr) << c.text;
        if (!zone)
            continue;
        EXPECT_EQ(zone->identifier(), QString::fromLatin1(c.identifier)) << c.text;
        // The text looked up becomes the preferred name, even when it was an identifier. That is
        // how a zone chosen as EST goes on showing EST.
        EXPECT_EQ(zone->preferredName(), QString::fromUtf8(c.text));
        EXPECT_EQ(zone->displayName(), QString::fromLatin1(c.displayName)) << c.text;
    }
}

TEST(TimeZone, EveryAbbreviationNamesAZone)
{
    ASSERT_GE(TimeZone::abbreviationTable().size(), 40u);
    for (const auto& [abbreviation, identifier] : TimeZone::abbreviationTable()) {
        const auto zone = TimeZone::fromAbbreviation(abbreviation);
        ASSERT_TRUE(zone) << abbreviation.toStdString();
        // The table must hold names that a look-up gives back unchanged; an outdated name that is
        // replaced by its current one would fail here.
        EXPECT_EQ(zone->identifier(), identifier);
    }
}

TEST(TimeZone, KnowsTheDatabasesZones)
{
    const QStringList identifiers = TimeZone::knownTimeZoneIdentifiers();
    // A loose lower bound, because the number of zones depends on the installed database.
    EXPECT_GT(identifiers.size(), 300);
    EXPECT_TRUE(identifiers.contains(QStringLiteral("Europe/Paris")));
    EXPECT_TRUE(identifiers.contains(QStringLiteral("Asia/Tokyo")));
    for (const QString& identifier : identifiers)
        EXPECT_TRUE(TimeZone::fromIdentifier(identifier)) << identifier.toStdString();
    EXPECT_TRUE(TimeZone::fromIdentifier(TimeZone::systemTimeZone().identifier()));
}

TEST(TimeZone, OffsetsFromGMT)
{
    // One moment on each side of the change to summer time, so that Berlin gives one hour and then
    // two, while the fixed zones do not vary.
    const double winter = 1577872800;  // 2020-01-01T10:00:00Z
    const double summer = 1593597600;  // 2020-07-01T10:00:00Z
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("Etc/GMT+5"))->secondsFromGMT(winter), -5 * 3600);
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"))->secondsFromGMT(winter), 3600);
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"))->secondsFromGMT(summer), 7200);
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("GMT"))->secondsFromGMT(summer), 0);
}

// The zone of a photo's clock in every form the photo library writes or once wrote: the time library and the photo's
// own zone read the same offset from it, and an offset written today reads back as itself.
TEST(TimeZone, ReadsEveryZoneFormOfThePhotoLibrary)
{
    // The moment is fixed because a place such as Asia/Kathmandu has an offset only at a given
    // date.
    const QDateTime at(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    // Reads the zone the way a photo does, through an asset record; nullopt means that the asset
    // found no zone in the text.
    auto photoOffset = [&](const QString& stored) -> std::optional<int> {
        PHAssetRecord record;
        record.timeZoneIdentifier = stored;
        const std::optional<QTimeZone> zone = PHAsset(record).timeZone();
        return zone ? std::optional<int>(zone->offsetFromUtc(at)) : std::nullopt;
    };
    // The UTC+hh:mm forms are turned into a name the database has where there is one: whole hours
    // become Etc names with the sign flipped, and zero becomes UTC. Other offsets stay as
    // GMT+hh:mm: +05:45 is 5 * 3600 + 45 * 60 = 20700 seconds.
    struct Case {
        const char* stored;
        int seconds;
        const char* identifier; // as the time library names it
        const char* shown;
    } const cases[] = {
        {"UTC+02:00", 7200, "Etc/GMT-2", "GMT+2"}, // libraries made before
        {"UTC-07:00", -25200, "Etc/GMT+7", "GMT-7"},
        {"UTC+05:45", 20700, "GMT+05:45", "GMT+05:45"},
        {"UTC-03:30", -12600, "GMT-03:30", "GMT-03:30"},
        {"UTC+00:00", 0, "UTC", "UTC"},
        {"UTC+14:00", 50400, "Etc/GMT-14", "GMT+14"},
        {"Etc/GMT-2", 7200, "Etc/GMT-2", "GMT+2"}, // written today
        {"GMT+05:45", 20700, "GMT+05:45", "GMT+05:45"},
        {"UTC", 0, "UTC", "UTC"},
        {"Asia/Kathmandu", 20700, "Asia/Kathmandu", "Asia/Kathmandu"}, // a zone of a place, as the demo writes
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromLatin1(c.stored);
        const auto zone = TimeZone::fromIdentifier(stored);
        ASSERT_TRUE(zone) << c.stored;
        EXPECT_EQ(zone->identifier(), QString::fromLatin1(c.identifier)) << c.stored;
        EXPECT_EQ(zone->displayName(), QString::fromLatin1(c.shown)) << c.stored;
        EXPECT_EQ(zone->secondsFromGMT(at.toSecsSinceEpoch()), c.seconds) << c.stored;
        EXPECT_EQ(photoOffset(stored), c.seconds) << c.stored;
        // The sheet's date picker shows the time library's zone in Qt's.
        EXPECT_EQ(PHTimeZoneIdentifier::qtTimeZone(zone->identifier()).offsetFromUtc(at), c.seconds) << c.stored;
    }
    // Refused are an hour beyond +14, 75 minutes, an offset without GMT or UTC in front, and an
    // unknown place.
    for (const char* bad : {"UTC+15:00", "GMT+02:75", "Etc/GMT-15", "+02:00", "Mars/Olympus"})
        EXPECT_FALSE(TimeZone::fromIdentifier(QString::fromLatin1(bad))) << bad;
    // Every offset a camera can give, a quarter hour apart.
    for (int seconds = -12 * 3600; seconds <= 14 * 3600; seconds += 900) {
        // From -12 to +14 hours in steps of 900 s makes 105 offsets, with both ends included.
        const QString written = PHTimeZoneIdentifier::forOffset(seconds);
        const auto zone = TimeZone::fromIdentifier(written);
        ASSERT_TRUE(zone) << written.toStdString();
        // What is written must already be in the form TimeZone settles on. UTC+02:00 would fail
        // here, as it reads back as Etc/GMT-2.
        EXPECT_EQ(zone->identifier(), written);
        EXPECT_EQ(zone->secondsFromGMT(at.toSecsSinceEpoch()), seconds) << written.toStdString();
        EXPECT_EQ(photoOffset(written), seconds) << written.toStdString();
        EXPECT_EQ(PHTimeZoneIdentifier::qtTimeZone(written).offsetFromUtc(at), seconds) << written.toStdString();
    }
}
