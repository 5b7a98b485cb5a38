/*
 * Checks that the store keeps the recent time zones as a list of strings in user defaults, newest
 * first, and treats anything else found under its key as no list. Both tests work on a property
 * list in a temporary folder and add zones through addRecentTimeZone, so adding and storing are
 * exercised together.
 */
#include "geotagging/RecentTimeZones.h"
#include "geotagging/UserDefaultsRecentTimeZoneStore.h"
#include "platform/defaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UserDefaultsRecentTimeZoneStore, KeepsTheListUnderItsKey)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Morvane.plist"));
    {
        UserDefaults defaults(path);
        UserDefaultsRecentTimeZoneStore store(defaults);
        EXPECT_TRUE(store.recentTimeZoneIdentifiers().isEmpty());
        addRecentTimeZone(store, TimeZone::fromIdentifier(QStringLiteral("GMT")));
        // EST resolves to the identifier America/New_York, and the zone added last goes to the
        // front, so GMT ends up second.
        addRecentTimeZone(store, TimeZone::fromAbbreviationOrIdentifier(QStringLiteral("EST")));
        EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("recentTimeZones")),
                  (QStringList{QStringLiteral("America/New_York"), QStringLiteral("GMT")}));
        ASSERT_TRUE(defaults.synchronize());
    }
    // A second defaults object on the same path shows that the list outlives the first one.
    UserDefaults reopened(path);
    UserDefaultsRecentTimeZoneStore store(reopened);
    EXPECT_EQ(store.recentTimeZoneIdentifiers(), (QStringList{QStringLiteral("America/New_York"), QStringLiteral("GMT")}));
    EXPECT_EQ(recentTimeZones(store).size(), 2u);
}

TEST(UserDefaultsRecentTimeZoneStore, SomethingElseStoredReadsAsEmpty)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("Morvane.plist")));
    UserDefaultsRecentTimeZoneStore store(defaults);
    // A bare string, a list with a number among its strings, and a number.
    const QVariant stored[] = {QVariant(QStringLiteral("GMT")), QVariant(QVariantList{QStringLiteral("GMT"), 5}),
                               QVariant(qint64{3})};
    for (const QVariant& value : stored) {
        defaults.setObject(value, QStringLiteral("recentTimeZones"));
        EXPECT_TRUE(store.recentTimeZoneIdentifiers().isEmpty()) << value.toString().toStdString();
    }
    // Adding a zone then writes a proper list over it.
    addRecentTimeZone(store, TimeZone::fromIdentifier(QStringLiteral("Asia/Tokyo")));
    EXPECT_EQ(store.recentTimeZoneIdentifiers(), QStringList{QStringLiteral("Asia/Tokyo")});
}
