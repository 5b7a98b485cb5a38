/*
 * Checks how a proposed drop becomes an insertion index or a refusal, given the item count, the
 * dragged indexes, the proposed item's frame and the pointer location.
 */
#include "itemviews/grid/PhotoGridDrop.h"

#include <gtest/gtest.h>

namespace {

using namespace PhotoGridDrop;

TEST(PhotoGridDropTest, DropPositionsAndRefusals)
{
    const QRectF frame(100, 0, 100, 100); // the proposed item's frame
    const QPointF leftHalf(120, 50);
    const QPointF rightHalf(180, 50);
    struct Case {
        const char* name;
        Proposal proposal;
        std::set<int> dragged;
        QPointF location;
        std::optional<int> index;
    };
    // A drop on an item turns into one before or after it, split at the frame's middle, x = 150.
    // The dragged block is tested after that: item 1's right half becomes 2, which is refused
    // because 2 to 4 would leave items 2 and 3 where they are. Indexes count the dragged items as
    // still in place, so 5 stays 5, and 10 is valid as the end of ten items.
    const Case cases[] = {
        {"before the first", {0, false}, {2, 3}, leftHalf, 0},
        {"just before the block", {2, false}, {2, 3}, leftHalf, std::nullopt},
        {"inside the block", {3, false}, {2, 3}, leftHalf, std::nullopt},
        {"just after the block", {4, false}, {2, 3}, leftHalf, std::nullopt},
        {"after the block", {5, false}, {2, 3}, leftHalf, 5},
        {"on an item, left half", {6, true}, {2, 3}, leftHalf, 6},
        {"on an item, right half", {6, true}, {2, 3}, rightHalf, 7},
        {"on the item before the block, right half", {1, true}, {2, 3}, rightHalf, std::nullopt},
        {"on the last item stays on it", {9, true}, {2, 3}, rightHalf, 9},
        {"past the end", {10, false}, {2, 3}, leftHalf, 10},
        {"past the end right after the block", {10, false}, {8, 9}, leftHalf, std::nullopt},
        {"nothing dragged", {5, false}, {}, leftHalf, std::nullopt},
        {"out of range", {11, false}, {2}, leftHalf, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validate(c.proposal, 10, c.dragged, frame, c.location), c.index) << c.name;
}

} // namespace
