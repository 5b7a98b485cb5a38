#include "itemviews/list/PhotoListDrop.h"

#include <gtest/gtest.h>

namespace {

using namespace PhotoListDrop;

TEST(PhotoListDropTest, DraggedRowsStandTogetherAboveTheDropRow)
{
    struct Case {
        std::set<int> dragged;
        int dropRow;
        std::vector<int> order; // of a, b, c, d as old rows
        int destination;
    } const cases[] = {
        {{0, 2}, 3, {1, 0, 2, 3}, 1}, // b, a, c, d
        {{0, 1}, 2, {0, 1, 2, 3}, 0}, // unchanged
        {{3}, 0, {3, 0, 1, 2}, 0},    // d, a, b, c
        {{0}, 4, {1, 2, 3, 0}, 3},    // below the last row
        {{1, 3}, 0, {1, 3, 0, 2}, 0},
        {{0, 3}, 2, {1, 0, 3, 2}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orderAfter(4, c.dragged, c.dropRow), c.order) << c.dropRow;
        EXPECT_EQ(destination(c.dragged, c.dropRow), c.destination) << c.dropRow;
    }
}

TEST(PhotoListDropTest, OnlyOwnRowsDroppedAboveARowAreTaken)
{
    EXPECT_TRUE(accepts(Position::Above, 3, 4, {0, 2}));
    EXPECT_TRUE(accepts(Position::Above, 4, 4, {0}));
    EXPECT_FALSE(accepts(Position::On, 3, 4, {0, 2}));
    EXPECT_FALSE(accepts(Position::Above, 3, 4, {}));
    EXPECT_FALSE(accepts(Position::Above, 5, 4, {0}));
}

} // namespace
