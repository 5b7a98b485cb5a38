/*
 * Pins the value behaviour of a track point, of the set of value keys and of the allocator behind
 * the point array. Decimals are made from text by d(), so the expected numbers are exact. Points
 * are read both through their own getters and through value(key), and the two ways must agree. The
 * allocator test compares a static byte count before and after, which is why its arrays live in an
 * inner scope.
 */
#include "geotagging/GPXPoint.h"
#include "geotagging/GPXSegment.h"

#include <gtest/gtest.h>

namespace {
Decimal d(const char* text) { return Decimal::fromString(std::string_view(text)); }
}

TEST(GPXPoint, IsConstructedWithEveryFieldInOrder)
{
    // The numbers all differ, and so do the texts, so two swapped constructor arguments of one
    // type show up in the getters below.
    const GPXPoint point(d("1"), d("2"), d("3"), d("4"), d("5"), 6.5, QStringLiteral("name"), QStringLiteral("desc"),
                         QStringLiteral("cmt"), QStringLiteral("base"), QStringLiteral("3d"), qint64{7}, d("8"),
                         d("9"), d("10"), d("11"), d("12"), d("13"));
    EXPECT_EQ(point.latitude(), d("1"));
    EXPECT_EQ(point.longitude(), d("2"));
    EXPECT_EQ(point.altitude(), d("3"));
    EXPECT_EQ(point.heading(), d("4"));
    EXPECT_EQ(point.speed(), d("5"));
    EXPECT_EQ(point.timestamp(), 6.5);
    EXPECT_EQ(point.name(), QStringLiteral("name"));
    EXPECT_EQ(point.desc(), QStringLiteral("desc"));
    EXPECT_EQ(point.cmt(), QStringLiteral("cmt"));
    EXPECT_EQ(point.basename(), QStringLiteral("base"));
    EXPECT_EQ(point.fix(), QStringLiteral("3d"));
    EXPECT_EQ(point.sat(), 7);
    EXPECT_EQ(point.dhop(), d("8"));
    EXPECT_EQ(point.vhop(), d("9"));
    EXPECT_EQ(point.phop(), d("10"));
    EXPECT_EQ(point.ambientTemperature(), d("11"));
    EXPECT_EQ(point.waterDepth(), d("12"));
    EXPECT_EQ(point.waterTemperature(), d("13"));

    // The entries stand in the numeric order of GPXValueKey, because the loop indexes with
    // static_cast<int>(key). A new key needs an entry here at its own position, or the loop
    // compares the wrong value or reads past the end. The timestamp and sat are left out because
    // they are not Decimals.
    const std::optional<Decimal> direct[] = {point.latitude(), point.longitude(), point.altitude(), point.heading(),
                                             point.speed(), point.dhop(), point.vhop(), point.phop(),
                                             point.ambientTemperature(), point.waterDepth(), point.waterTemperature()};
    for (GPXValueKey key : allGPXValueKeys)
        EXPECT_EQ(point.value(key), direct[static_cast<int>(key)]) << gpxValueKeyName(key);
}

TEST(GPXPoint, AbsentIsNotNotANumber)
{
    // An absent value is nullopt, while a NaN is a value that was given. The two must stay apart,
    // so has_value() is true here.
    GPXPoint point(Decimal::notANumber(), d("2"));
    EXPECT_TRUE(point.latitude().has_value());
    EXPECT_TRUE(point.latitude()->isNaN());
    EXPECT_FALSE(point.altitude().has_value());
    EXPECT_FALSE(point.timestamp().has_value());
    EXPECT_FALSE(point.sat().has_value());
    EXPECT_FALSE(point.name().has_value());
    point.setAltitude(Decimal::notANumber());
    EXPECT_TRUE(point.altitude()->isNaN());
    // Zero counts as present, so callers have to ask has_value() and not look at the number.
    point.setSat(0);
    EXPECT_EQ(point.sat(), 0);
    // A null QString is still a name that was set: an empty optional would not compare equal to
    // it.
    point.setName(QString());
    EXPECT_EQ(point.name(), QString());
    EXPECT_TRUE(GPXPoint().latitude() == std::nullopt);
}

TEST(GPXPoint, CopiesAreIndependentValues)
{
    GPXPoint original(d("1"), d("2"));
    original.setName(QStringLiteral("A"));
    original.setTimestamp(10);
    GPXPoint copy = original;
    EXPECT_EQ(copy, original);
    copy.setName(QStringLiteral("B"));
    copy.setAltitude(d("5"));
    EXPECT_EQ(original.name(), QStringLiteral("A"));
    EXPECT_FALSE(original.altitude());
    EXPECT_NE(copy, original);
    // Assignment must also take back the altitude set on the copy, or the comparison fails.
    copy = original;
    EXPECT_EQ(copy, original);
    copy.setName(std::nullopt);
    EXPECT_FALSE(copy.name());
}

TEST(GPXPoint, CoordinatesStayAsConstructed)
{
    GPXPoint point(d("1"), d("2"));
    // setValue() leaves the two coordinates alone, for a number as for nullopt, while a key such
    // as WaterDepth is written.
    point.setValue(GPXValueKey::Latitude, d("5"));
    point.setValue(GPXValueKey::Longitude, std::nullopt);
    EXPECT_EQ(point.latitude(), d("1"));
    EXPECT_EQ(point.longitude(), d("2"));
    point.setValue(GPXValueKey::WaterDepth, d("3"));
    EXPECT_EQ(point.waterDepth(), d("3"));
}

TEST(GPXPoint, StaysCompact)
{
    // A million-point log must fit in 150 bytes a point.
    EXPECT_LE(sizeof(GPXPoint), 120u);
}

TEST(GPXValueKeySet, BehavesAsASet)
{
    GPXValueKeySet set{GPXValueKey::Latitude, GPXValueKey::Longitude};
    // Inserting a key twice changes nothing, so the size stays 2.
    set.insert(GPXValueKey::Latitude);
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains(GPXValueKey::Longitude));
    EXPECT_FALSE(set.contains(GPXValueKey::Altitude));
    GPXValueKeySet other{GPXValueKey::WaterDepth};
    set.unite(other);
    EXPECT_EQ(set.keys(), (std::vector<GPXValueKey>{GPXValueKey::Latitude, GPXValueKey::Longitude,
                                                    GPXValueKey::WaterDepth}));
    EXPECT_TRUE(GPXValueKeySet().isEmpty());
    EXPECT_EQ(GPXValueKeySet({GPXValueKey::Speed}), GPXValueKeySet{GPXValueKey::Speed});
}

TEST(LargeBlockAllocator, MapsLargeArraysOnHugePageBoundaries)
{
    const std::size_t before = LargeBlocks::bytesMapped();
    {
        // The division rounds down and one point is added, so the array ends just above the
        // threshold whatever the size of a point. With a threshold of 1000 and points of 120 bytes
        // it would be 9 points, or 1080 bytes.
        GPXPoints large(LargeBlocks::threshold / sizeof(GPXPoint) + 1, GPXPoint(d("1"), d("2")));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % LargeBlocks::hugePageSize, 0u);
        EXPECT_EQ(LargeBlocks::bytesMapped() - before, 2 * LargeBlocks::hugePageSize);
        EXPECT_EQ(large.back().latitude(), d("1"));
        GPXPoints small(3);
        // Three points stay under the threshold and do not move the count.
        EXPECT_EQ(LargeBlocks::bytesMapped() - before, 2 * LargeBlocks::hugePageSize);
        GPXPoints copy = large;
        EXPECT_EQ(copy.size(), large.size());
    }
    // Both the large array and its copy are destroyed by now, so the count must be back at its
    // start.
    EXPECT_EQ(LargeBlocks::bytesMapped(), before);
}
