/*
 * Tests that old time zone names give way to current ones in the menus, in look-ups and in the
 * recent list. The first test feeds a small database text of its own, so its results are fixed.
 * The others use the machine's database, and one of them also depends on the zone the machine is
 * set to.
 */
#include "geotagging/RecentTimeZones.h"
#include "geotagging/TimeZone.h"
#include "geotagging/TimeZoneMenus.h"
#include "geotagging/TimeZoneNames.h"

#include <gtest/gtest.h>

namespace {

// Collects the titles of the third menu, the named zones; at() throws if that menu is not there.
QStringList namedZonesMenu()
{
    QStringList titles;
    const std::vector<TimeZoneMenu> menus = timeZoneMenus();
    for (const TimeZoneMenuItem& item : menus.at(2).items)
        titles.append(item.title);
    return titles;
}

} // namespace

TEST(TimeZoneNames, FollowsOnlyLinksBetweenNamesOfOneZone)
{
    // An L line gives the target first and the other name second, so Asia/Calcutta leads to
    // Asia/Kolkata. The last two links point at each other, so following links has to come to an
    // end by itself.
    const TimeZoneNames names = TimeZoneNames::fromDatabaseText(u"# a database of a few lines\n"
                                                                u"Z Asia/Kolkata 5:53:28 - LMT 1854 Jun 28\n"
                                                                u"L Asia/Kolkata Asia/Calcutta\n"
                                                                u"L Europe/Kyiv Europe/Kiev\n"
                                                                u"L Europe/Kiev Europe/Zaporozhye\n"
                                                                u"L Europe/Brussels Europe/Amsterdam\n"
                                                                u"L Etc/UTC UTC\n"
                                                                u"L America/New_York US/Eastern\n"
                                                                u"L Loop/A Loop/B\nL Loop/B Loop/A\n");
    // A name is replaced only where the link joins two names of one place. Europe/Zaporozhye would
    // reach Europe/Kyiv through two links, yet it keeps its name. A name in a loop or unknown to
    // the database also comes back unchanged.
    struct Case {
        const char* name;
        const char* current;
    } const cases[] = {
        {"Asia/Calcutta", "Asia/Kolkata"},
        {"Asia/Kolkata", "Asia/Kolkata"},
        {"Europe/Kiev", "Europe/Kyiv"},
        {"Europe/Zaporozhye", "Europe/Zaporozhye"},   // merged by the database, a zone of its own for us
        {"Europe/Amsterdam", "Europe/Amsterdam"},     // merged by the database, a zone of its own for us
        {"UTC", "UTC"},                               // not a place name
        {"US/Eastern", "America/New_York"},
        {"Loop/B", "Loop/B"},
        {"Nowhere/Nothing", "Nowhere/Nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names.currentName(QString::fromLatin1(c.name)).toStdString(), c.current) << c.name;
}

// The system's own time-zone database (every Debian system carries one) names the zones.
TEST(TimeZoneNames, MenusAndLookUpsUseTheCurrentNames)
{
    const QStringList named = namedZonesMenu();
    struct Rename {
        const char* old;
        const char* current;
    } const renames[] = {
        {"Asia/Calcutta", "Asia/Kolkata"},
        {"Europe/Kiev", "Europe/Kyiv"},
        {"Asia/Saigon", "Asia/Ho_Chi_Minh"},
        {"America/Godthab", "America/Nuuk"},
        {"Asia/Katmandu", "Asia/Kathmandu"},
        {"Asia/Rangoon", "Asia/Yangon"},
    };
    for (const Rename& r : renames) {
        const QString old = QString::fromLatin1(r.old);
        const QString current = QString::fromLatin1(r.current);
        // A rename must replace the old title: with both in the menu, one zone could be chosen
        // twice.
        EXPECT_TRUE(named.contains(current)) << r.current;
        EXPECT_FALSE(named.contains(old)) << r.old;
        const auto zone = TimeZone::fromIdentifier(old);
        ASSERT_TRUE(zone) << r.old;
        // The old name still finds a zone, so stored identifiers keep working, but the zone calls
        // itself by the current name.
        EXPECT_EQ(zone->identifier(), current);
        // 1.7e9 is a moment in November 2023; at that date both names must give the same offset.
        EXPECT_EQ(zone->secondsFromGMT(1.7e9), TimeZone::fromIdentifier(current)->secondsFromGMT(1.7e9));
        const auto chosen = TimeZone::fromAbbreviationOrIdentifier(old);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->identifier(), current);
    }
    // removeDuplicates() returns how many entries it took out. It works on a copy, as named is
    // const.
    EXPECT_EQ(QStringList(named).removeDuplicates(), 0);
    // The abbreviations' zones and the system's zone are all in the list.
    for (const auto& [abbreviation, identifier] : TimeZone::abbreviationTable()) {
        // Identifiers without a slash, such as GMT, are not expected in this menu.
        if (identifier.contains(QLatin1Char('/'))) {
            EXPECT_TRUE(named.contains(identifier)) << abbreviation.toStdString() << " " << identifier.toStdString();
        }
    }
    const QString system = TimeZone::systemTimeZone().identifier();
    // A machine set to UTC or to an Etc zone has no entry in the menu, so the check is skipped
    // there.
    if (system.contains(QLatin1Char('/')) && !system.startsWith(QLatin1String("Etc/"))) {
        EXPECT_TRUE(named.contains(system)) << system.toStdString();
    }
}

TEST(TimeZoneNames, TheRecentListHoldsAZoneOnceUnderItsCurrentName)
{
    // Entries one and three are two names of one zone. Reading merges them at the place of the
    // first, which leaves three zones out of four entries.
    InMemoryRecentTimeZoneStore store(QStringList{QStringLiteral("Asia/Calcutta"), QStringLiteral("Europe/Paris"),
                                                  QStringLiteral("Asia/Kolkata"), QStringLiteral("Europe/Kiev")});
    const auto zones = recentTimeZones(store);
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[0].identifier(), QStringLiteral("Asia/Kolkata"));
    EXPECT_EQ(zones[1].identifier(), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(zones[2].identifier(), QStringLiteral("Europe/Kyiv"));

    // The store still holds Europe/Kiev at this point. The zone added must be recognised as the
    // same one, so it moves to the front and the list has three entries, not four.
    addRecentTimeZone(store, TimeZone::fromIdentifier(QStringLiteral("Europe/Kyiv")));
    EXPECT_EQ(store.recentTimeZoneIdentifiers(),
              (QStringList{QStringLiteral("Europe/Kyiv"), QStringLiteral("Asia/Kolkata"), QStringLiteral("Europe/Paris")}));
}
