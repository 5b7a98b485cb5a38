/*
 * Tests the short list of recently used time zones, which a store keeps as plain identifiers.
 * Adding a zone rewrites the list: newest first, without repeats, five at most. Reading turns the
 * identifiers back into zones.
 */
#include "geotagging/RecentTimeZones.h"

#include <gtest/gtest.h>

namespace {
TimeZone zone(const char* identifier) { return *TimeZone::fromIdentifier(QString::fromLatin1(identifier)); }
QStringList list(std::initializer_list<const char*> identifiers)
{
    QStringList result;
    for (const char* identifier : identifiers)
        result.append(QString::fromLatin1(identifier));
    return result;
}
} // namespace

TEST(RecentTimeZones, KeepsTheMostRecentFirstAndAtMostFive)
{
    const QStringList stored = list({"Europe/Athens", "Europe/Berlin", "Europe/Copenhagen", "Europe/Dublin", "Europe/London"});
    struct Case {
        const char* title;
        QStringList before;
        // With nullopt nothing is added, but the list is still tidied: repeats go, and seven
        // entries are cut to the first five.
        std::optional<TimeZone> added;
        QStringList after;
    } const cases[] = {
        {"an entry moves to the front", stored, zone("Europe/Copenhagen"),
         list({"Europe/Copenhagen", "Europe/Athens", "Europe/Berlin", "Europe/Dublin", "Europe/London"})},
        {"a new zone pushes the last out", stored, zone("Asia/Tokyo"),
         list({"Asia/Tokyo", "Europe/Athens", "Europe/Berlin", "Europe/Copenhagen", "Europe/Dublin"})},
        {"the first stays first", stored, zone("Europe/Athens"), stored},
        {"nothing added drops repeats", list({"Europe/Athens", "Europe/Athens", "Europe/Berlin"}), std::nullopt,
         list({"Europe/Athens", "Europe/Berlin"})},
        {"nothing added trims", stored + list({"Asia/Tokyo", "GMT"}), std::nullopt, stored},
        {"an empty list", {}, zone("GMT"), list({"GMT"})},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps the cases independent of their order.
        InMemoryRecentTimeZoneStore store(c.before);
        addRecentTimeZone(store, c.added);
        EXPECT_EQ(store.recentTimeZoneIdentifiers(), c.after) << c.title;
    }
}

TEST(RecentTimeZones, ReadsIdentifiersAsZones)
{
    // The unknown second identifier is dropped on reading, so three entries give two zones.
    InMemoryRecentTimeZoneStore store(list({"Asia/Tokyo", "Nowhere/Nothing", "Etc/GMT+5"}));
    const auto zones = recentTimeZones(store);
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].identifier(), QStringLiteral("Asia/Tokyo"));
    // Etc/GMT+5 lies five hours behind GMT, and the display name turns the sign round.
    EXPECT_EQ(zones[1].displayName(), QStringLiteral("GMT-5"));
    EXPECT_FALSE(zones[0].preferredName());

    // Storing keeps the identifier and not the name the zone was chosen by: EST is written as
    // America/New_York, so the abbreviation does not survive a round trip.
    auto named = *TimeZone::fromAbbreviationOrIdentifier(QStringLiteral("EST"));
    setRecentTimeZones(store, {named, zone("GMT")});
    EXPECT_EQ(store.recentTimeZoneIdentifiers(), list({"America/New_York", "GMT"}));
}
