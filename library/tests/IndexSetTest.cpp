/*
 * Checks a set of integers held as sorted ranges that merge when they touch, through adding,
 * removing and edge values.
 */
#include "library/IndexSet.h"

#include <gtest/gtest.h>

namespace {

TEST(IndexSetTest, KeepsSortedMergedRanges)
{
    // Gives the ranges 0, 2-3 and 7-9. Adding 1 then bridges the first two.
    IndexSet set{7, 2, 3, 9, 8, 0};
    EXPECT_EQ(set.toVector(), (std::vector<int>{0, 2, 3, 7, 8, 9}));
    EXPECT_EQ(set.ranges().size(), 3u);
    EXPECT_EQ(set.count(), 6);
    EXPECT_EQ(set.first(), 0);
    EXPECT_EQ(set.last(), 9);
    set.add(1);
    EXPECT_EQ(set.ranges().size(), 2u);
    // The arguments are start and count: 4, 5 and 6 close the last gap.
    set.addRange(4, 3);
    EXPECT_EQ(set, IndexSet::range(0, 10));
    set.remove(5);
    set.remove(0);
    set.remove(9);
    // Removing an absent index changes nothing.
    set.remove(42);
    EXPECT_EQ(set.toVector(), (std::vector<int>{1, 2, 3, 4, 6, 7, 8}));
    EXPECT_TRUE(set.contains(4));
    EXPECT_FALSE(set.contains(5));
    EXPECT_FALSE(set.contains(-1));
    EXPECT_EQ(IndexSet(set.toStdSet()), set);
}

TEST(IndexSetTest, EmptyAndOutOfRange)
{
    IndexSet set;
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.first(), -1);
    EXPECT_EQ(set.last(), -1);
    EXPECT_EQ(set.begin(), set.end());
    // Negative indexes and zero-length ranges are ignored.
    set.add(-3);
    set.addRange(4, 0);
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(IndexSet::range(0, 100000).count(), 100000);
    EXPECT_EQ(IndexSet::range(0, 100000).ranges().size(), 1u);
}

TEST(IndexSetTest, MergesAcrossSeveralRanges)
{
    IndexSet set{1, 3, 5, 7, 20};
    set.addRange(2, 5); // 2..6 joins 1..7
    EXPECT_EQ(set.toVector(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 20}));
    EXPECT_EQ(set.ranges().size(), 2u);
    // 10-11 touches neither 1-7 nor 20, so it stays a third range.
    set.addRange(10, 2);
    EXPECT_EQ(set.ranges().size(), 3u);
}

} // namespace
