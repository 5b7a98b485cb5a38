/*
 * Tests the three menus a time zone is chosen from: abbreviations, offsets and named zones. An
 * item pairs the title shown with the text handed to TimeZone::fromAbbreviationOrIdentifier() when
 * it is chosen, so the tests look up that text and compare the zone with the title.
 */
#include "geotagging/TimeZone.h"
#include "geotagging/TimeZoneMenus.h"

#include <gtest/gtest.h>

TEST(TimeZoneMenus, ThreeGroupsInOrder)
{
    const auto menus = timeZoneMenus();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].title, QStringLiteral("Abbreviations"));
    EXPECT_EQ(menus[1].title, QStringLiteral("Offsets from GMT"));
    EXPECT_EQ(menus[2].title, QStringLiteral("Named Time Zones"));
}

TEST(TimeZoneMenus, Offsets)
{
    const auto offsets = timeZoneMenus()[1].items;
    // From GMT-12 to GMT+15 there are 12 + 1 + 15 = 28 items, and the index is the offset plus 12:
    // index 9 is GMT-3 and index 13 is GMT+1. Title and identifier carry opposite signs, except
    // for plain GMT.
    ASSERT_EQ(offsets.size(), 28u);
    EXPECT_EQ(offsets.front(), (TimeZoneMenuItem{QStringLiteral("GMT-12"), QStringLiteral("Etc/GMT+12")}));
    EXPECT_EQ(offsets[9], (TimeZoneMenuItem{QStringLiteral("GMT-3"), QStringLiteral("Etc/GMT+3")}));
    EXPECT_EQ(offsets[12], (TimeZoneMenuItem{QStringLiteral("GMT"), QStringLiteral("GMT")}));
    EXPECT_EQ(offsets[13], (TimeZoneMenuItem{QStringLiteral("GMT+1"), QStringLiteral("Etc/GMT-1")}));
    EXPECT_EQ(offsets.back(), (TimeZoneMenuItem{QStringLiteral("GMT+15"), QStringLiteral("Etc/GMT-15")}));
    for (const TimeZoneMenuItem& item : offsets) {
        // Every item but GMT+15, which the database lacks, chooses a zone shown under the item's title.
        const auto zone = TimeZone::fromAbbreviationOrIdentifier(item.representedObject);
        EXPECT_EQ(zone.has_value(), item.title != QStringLiteral("GMT+15")) << item.title.toStdString();
        if (zone) {
            EXPECT_EQ(zone->displayName(), item.title);
        }
    }
}

TEST(TimeZoneMenus, AbbreviationsAndNamedZonesAreSortedIgnoringCase)
{
    const auto menus = timeZoneMenus();
    // The offsets menu is left out because it is ordered by hours, not by text.
    for (const TimeZoneMenu* menu : {&menus[0], &menus[2]}) {
        ASSERT_FALSE(menu->items.empty());
        for (std::size_t i = 1; i < menu->items.size(); ++i)
            EXPECT_LE(QString::compare(menu->items[i - 1].title, menu->items[i].title, Qt::CaseInsensitive), 0);
        for (const TimeZoneMenuItem& item : menu->items) {
            EXPECT_EQ(item.title, item.representedObject);
            EXPECT_TRUE(TimeZone::fromAbbreviationOrIdentifier(item.representedObject)) << item.title.toStdString();
        }
    }
    EXPECT_EQ(menus[0].items.size(), TimeZone::abbreviationTable().size());
    for (const TimeZoneMenuItem& item : menus[2].items)
        EXPECT_TRUE(item.title.contains(QLatin1Char('/'))) << item.title.toStdString();

    // Ordering by character code would put EST first, since capitals come before small letters;
    // ignoring case puts cest ahead of it.
    QStringList texts{QStringLiteral("gmt"), QStringLiteral("EST"), QStringLiteral("cest")};
    sortIgnoringCase(texts);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("cest"), QStringLiteral("EST"), QStringLiteral("gmt")}));
}
