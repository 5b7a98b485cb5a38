/*
 * Checks the grid layout as arithmetic, from zoom and width to item size, then to columns, frames
 * and lookups by point or rectangle. The layout object keeps zoom, bounds width, size delta, item
 * count and drop target as state, and its results follow whichever setter ran last. Frames come in
 * two kinds: itemFrame ignores a drop target, while displayFrame shifts items to make room for it.
 */
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Layout = PhotoGridCollectionViewLayout;

TEST(PhotoGridCollectionViewLayoutTest, ZoomGivesTheItemSize)
{
    struct Case {
        double zoom;
        double available;
        QSizeF size;
    };
    // The zoom is rounded to one of 27 steps that give a side; height is the side plus the delta
    // of 23, and width is the side plus 6, cut to the available width but at least 110. Zoom 0.25
    // gives 6.75, so step 7, side 180 and 186 × 203. Exactly 1 takes the available width as the
    // side instead, and -1 goes below the 64 of step 0, to 37.
    const Case cases[] = {
        {0, 800, {110, 87}},
        {0.25, 800, {186, 203}},
        {0.99, 800, {518, 535}},
        {1.0, 800, {800, 823}},
        {-1, 800, {110, 60}},
        {1.0000001, 800, {518, 535}}, // only exactly 1 fits the width
        {-0.01, 800, {110, 87}},      // just below 0 rounds to the first step
        {0.5, 100, {110, 319}},       // narrower than an item: still 110 wide
        {1.0, 50, {110, 87}},         // fitting a very narrow grid: side 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(Layout::itemSizeFor(c.zoom, 23, c.available), c.size);
    }
    // The 28 sides from 64 to 512.
    const int sides[] = {64, 81, 97, 114, 130, 147, 164, 180, 197, 213, 230, 247, 263, 280,
                         296, 313, 329, 346, 363, 379, 396, 412, 429, 446, 462, 479, 495, 512};
    // A delta of 0 makes the height equal the side. Step 27 uses 0.999, which still rounds to 27,
    // because 27 / 27.0 is exactly 1 and would switch to fitting the width.
    for (int step = 0; step < 28; ++step)
        EXPECT_EQ(Layout::itemSizeFor(step == 27 ? 0.999 : step / 27.0, 0, 2000).height(), sides[step]) << step;
}

TEST(PhotoGridCollectionViewLayoutTest, TheLayoutFollowsZoomWidthAndSizeDelta)
{
    Layout layout;
    QSignalSpy zoomed(&layout, &Layout::zoomValueChanged);
    layout.setSizeDelta(23);
    layout.setBoundsWidth(806); // 800 for items
    // No zoom has been set yet, so this also fixes the starting zoom at the step that 0.25 gives.
    EXPECT_EQ(layout.itemSize(), QSizeF(186, 203));
    layout.setZoomValue(1.0);
    EXPECT_TRUE(layout.zoomToFit());
    EXPECT_EQ(layout.itemSize(), QSizeF(800, 823));
    layout.setBoundsWidth(606); // fit mode follows the width
    EXPECT_EQ(layout.itemSize(), QSizeF(600, 623));
    EXPECT_EQ(layout.columnCount(), 1);
    layout.setZoomValue(0);
    EXPECT_FALSE(layout.zoomToFit());
    EXPECT_EQ(layout.itemSize(), QSizeF(110, 87));
    // Only the two zoom changes are signalled; the new width resized the items in fit mode without
    // counting as a zoom change.
    EXPECT_EQ(zoomed.count(), 2);
}

// A 1600-point grid at zoom 0: 14 columns of 110, the 54 points left over shared by 13 gaps.
struct Grid {
    Layout layout;
    // The side insets of 3 leave 1594 points, too few for a fifteenth column, which would need
    // 1650.
    explicit Grid(int count, double zoom = 0)
    {
        layout.setSizeDelta(23);
        layout.setZoomValue(zoom);
        layout.setBoundsWidth(1600);
        layout.setItemCount(count);
    }
};

TEST(PhotoGridCollectionViewLayoutTest, FramesRowsAndPointsAreArithmetic)
{
    Grid grid(100);
    const Layout& layout = grid.layout;
    ASSERT_EQ(layout.columnCount(), 14);
    const double pitch = 110 + 54.0 / 13;
    EXPECT_EQ(layout.itemFrame(0), QRectF(3, 5, 110, 87));
    EXPECT_EQ(layout.itemFrame(15), QRectF(3 + pitch, 5 + 92, 110, 87));
    EXPECT_DOUBLE_EQ(layout.itemFrame(13).right(), 1597); // justified to the right inset
    EXPECT_TRUE(layout.itemFrame(100).isEmpty());
    EXPECT_EQ(layout.rowCount(), 8);
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 5 + 8 * 87 + 7 * 5 + 5);

    struct RectCase {
        QRectF rect;
        std::optional<std::pair<int, int>> range;
    };
    // Rows repeat every 92 points (87 plus a gap of 5), so row 1 spans 97 to 184 and holds 14 to
    // 27. Ranges include both ends and stop at the last item: eight full rows would reach 111, but
    // the first case ends at 99.
    const RectCase rects[] = {
        {{0, 0, 1600, 1000}, std::make_pair(0, 99)},
        {{0, 100, 1600, 80}, std::make_pair(14, 27)},
        {{0, 92.5, 1600, 4}, std::nullopt}, // in the line gap below row 0
        {{0, 5000, 1600, 100}, std::nullopt},
    };
    for (const RectCase& c : rects)
        EXPECT_EQ(layout.indexRangeInRect(c.rect), c.range) << c.rect.y();

    EXPECT_EQ(layout.indexAt({10, 10}), 0);
    EXPECT_EQ(layout.indexAt({3 + pitch + 5, 100}), 15);
    EXPECT_EQ(layout.indexAt({114, 10}), std::nullopt); // between items
    EXPECT_EQ(layout.indexAt({1, 10}), std::nullopt);   // left margin
    // The point falls in column 3, which would be index 7 * 14 + 3 = 101, past the last item.
    EXPECT_EQ(layout.indexAt({400, 7 * 92 + 10}), std::nullopt); // row 7 holds items 98 and 99 only
}

TEST(PhotoGridCollectionViewLayoutTest, KeyboardStepsFollowTheReadingOrder)
{
    Grid grid(30); // rows of 14, 14, 2
    struct Case {
        int from, dx, dy;
        std::optional<int> to;
    };
    // Sideways steps cross row ends. Down from 20 would be 34, which does not exist, so it lands
    // on the last item, 29; from 28, already in the last row, there is no step.
    const Case cases[] = {
        {13, 1, 0, 14}, {14, -1, 0, 13}, {0, -1, 0, std::nullopt}, {29, 1, 0, std::nullopt},
        {3, 0, 1, 17},  {17, 0, -1, 3},  {3, 0, -1, std::nullopt}, {20, 0, 1, 29}, {28, 0, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.layout.nextIndex(c.from, c.dx, c.dy), c.to) << c.from << " " << c.dx << " " << c.dy;
}

TEST(PhotoGridCollectionViewLayoutTest, DropTargetOpensAGapInItsRow)
{
    Grid grid(40);
    Layout& layout = grid.layout;
    // The spy starts after the grid is set up, so it counts drop target changes alone; setting 16
    // again emits nothing.
    QSignalSpy changed(&layout, &Layout::layoutChanged);
    layout.setDropTargetIndex(16);
    layout.setDropTargetIndex(16);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(layout.dropTargetRow());
    EXPECT_EQ(*layout.dropTargetRow(), QRectF(0, 97, 1600, 87));
    // Items before the target move left and the target and later ones move right by a quarter of
    // the item width, so 27.5 each way opens 55 points. Other rows stay put.
    const double gap = 110 * 0.25;
    EXPECT_EQ(layout.displayFrame(15), layout.itemFrame(15).translated(-gap, 0));
    EXPECT_EQ(layout.displayFrame(16), layout.itemFrame(16).translated(gap, 0));
    EXPECT_EQ(layout.displayFrame(20), layout.itemFrame(20).translated(gap, 0));
    EXPECT_EQ(layout.displayFrame(2), layout.itemFrame(2));
    layout.setDropTargetIndex(std::nullopt);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(layout.displayFrame(15), layout.itemFrame(15));

    Grid large(10, 0.99); // 518-point items: the gap is capped at 50
    large.layout.setDropTargetIndex(1);
    EXPECT_EQ(large.layout.displayFrame(1), large.layout.itemFrame(1).translated(50, 0));
}

} // namespace
