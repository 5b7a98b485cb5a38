#include "geotagging/TimeZone.h"

#include <gtest/gtest.h>

TEST(TimeZone, DisplayNames)
{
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
    zone.setPreferredName(QString());
    EXPECT_EQ(zone.displayName(), QStringLiteral("Europe/Berlin"));
    zone.setPreferredName(QStringLiteral("Etc/GMT+2"));
    EXPECT_EQ(zone.displayName(), QStringLiteral("GMT-2"));
    zone.setPreferredName(std::nullopt);
    EXPECT_FALSE(zone.preferredName());
    EXPECT_FALSE(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"))->preferredName());
}

TEST(TimeZone, LooksUpAbbreviationsThenIdentifiers)
{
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
        ASSERT_EQ(zone.has_value(), c.identifier != nullptr) << c.text;
        if (!zone)
            continue;
        EXPECT_EQ(zone->identifier(), QString::fromLatin1(c.identifier)) << c.text;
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
        EXPECT_EQ(zone->identifier(), identifier);
    }
}

TEST(TimeZone, KnowsTheDatabasesZones)
{
    const QStringList identifiers = TimeZone::knownTimeZoneIdentifiers();
    EXPECT_GT(identifiers.size(), 300);
    EXPECT_TRUE(identifiers.contains(QStringLiteral("Europe/Paris")));
    EXPECT_TRUE(identifiers.contains(QStringLiteral("Asia/Tokyo")));
    for (const QString& identifier : identifiers)
        EXPECT_TRUE(TimeZone::fromIdentifier(identifier)) << identifier.toStdString();
    EXPECT_TRUE(TimeZone::fromIdentifier(TimeZone::systemTimeZone().identifier()));
}

TEST(TimeZone, OffsetsFromGMT)
{
    const double winter = 1577872800;  // 2020-01-01T10:00:00Z
    const double summer = 1593597600;  // 2020-07-01T10:00:00Z
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("Etc/GMT+5"))->secondsFromGMT(winter), -5 * 3600);
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"))->secondsFromGMT(winter), 3600);
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin"))->secondsFromGMT(summer), 7200);
    EXPECT_EQ(TimeZone::fromIdentifier(QStringLiteral("GMT"))->secondsFromGMT(summer), 0);
}
