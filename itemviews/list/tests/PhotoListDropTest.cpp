/*
 * Pins down which drops are taken: above a row or just below the last (row 4 of 4), with own rows
 * dragged.
 */
#include "itemviews/list/PhotoListDrop.h"

#include <gtest/gtest.h>

namespace {

using namespace PhotoListDrop;

TEST(PhotoListDropTest, OnlyOwnRowsDroppedAboveARowAreTaken)
{
    EXPECT_TRUE(accepts(Position::Above, 3, 4, {0, 2}));
    EXPECT_TRUE(accepts(Position::Above, 4, 4, {0}));
    EXPECT_FALSE(accepts(Position::On, 3, 4, {0, 2}));
    EXPECT_FALSE(accepts(Position::Above, 3, 4, {}));
    EXPECT_FALSE(accepts(Position::Above, 5, 4, {0}));
}

} // namespace
