/*
 * Checks the pane's layout as pure geometry, without widgets. Each case feeds a view size, a
 * keyword count and an optional button width to prepare(), then compares the metrics, the frames
 * and the content size with values worked out by hand. A separate test covers when a new pass is
 * asked for.
 */
#include "keywords/views/pane/KeywordPaletteLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* name;
    double width;
    double height;
    int keywords;
    double itemWidth; // < 0: no delegate
    double available;
    int fitting;
    int columns;
    double baseWidth;
    double rowHeight;
    std::vector<QRectF> keywordFrames;
    QSizeF content;
};

class KeywordPaletteLayoutTest : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(KeywordPaletteLayoutTest, ComputesTheFramesAsTheRulesSay)
{
    const LayoutCase& c = GetParam();
    KeywordPaletteLayout layout;
    KeywordPaletteLayout::Input input;
    input.scrollViewSize = QSizeF(c.width, c.height);
    input.keywordCount = c.keywords;
    // A negative width leaves the function unset, which is how the layout is told that there is no
    // delegate.
    if (c.itemWidth >= 0)
        input.itemWidth = [&c](int) { return c.itemWidth; };
    layout.prepare(input);

    const KeywordPaletteLayout::Metrics& m = layout.metrics();
    EXPECT_DOUBLE_EQ(m.available, c.available);
    EXPECT_EQ(m.fitting, c.fitting);
    EXPECT_EQ(m.columns, c.columns);
    EXPECT_NEAR(m.baseWidth, c.baseWidth, 0.05);
    EXPECT_DOUBLE_EQ(m.rowHeight, c.rowHeight);
    ASSERT_EQ(layout.controlItemFrames().size(), 2u);
    // The two control items stand in a fixed left column. With rows of 38 the second starts at 38
    // + 16 = 54, level with the second row of keywords.
    EXPECT_EQ(layout.controlItemFrames()[0], QRectF(8, 8, 140, c.rowHeight));
    EXPECT_EQ(layout.controlItemFrames()[1], QRectF(8, c.rowHeight + 16, 140, c.rowHeight));
    // The count has to match before the loop, which indexes both lists.
    ASSERT_EQ(layout.keywordItemFrames().size(), c.keywordFrames.size());
    for (size_t i = 0; i < c.keywordFrames.size(); ++i) {
        const QRectF& got = layout.keywordItemFrames()[i];
        const QRectF& want = c.keywordFrames[i];
        EXPECT_NEAR(got.x(), want.x(), 0.05) << "item " << i;
        EXPECT_NEAR(got.y(), want.y(), 0.05) << "item " << i;
        EXPECT_NEAR(got.width(), want.width(), 0.05) << "item " << i;
        EXPECT_NEAR(got.height(), want.height(), 0.05) << "item " << i;
    }
    EXPECT_NEAR(layout.contentSize().width(), c.content.width(), 0.05);
    EXPECT_NEAR(layout.contentSize().height(), c.content.height(), 0.05);
}

constexpr double k = (320.0 - 16.0) / 3.0; // three columns sharing 320 with 8 between them

// Keywords start at x 164 and fill two rows per column before the next begins, so five need three
// columns. In the first case the content ends at 180 + 3k = 484, the right edge of the last
// column. A button of 50 gives 70, raised to 80; 100 gives 120; 200 gives 220, cut to 160.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordPaletteLayoutTest,
    ::testing::Values(
        LayoutCase{"FiveKeywords500x100", 500, 100, 5, -1, 320, 2, 3, k, 38,
                   {{164, 8, k, 38}, {164, 54, k, 38}, {172 + k, 8, k, 38}, {172 + k, 54, k, 38},
                    {180 + 2 * k, 8, k, 38}},
                   {180 + 3 * k, 100}},
        LayoutCase{"NoKeywords", 500, 100, 0, -1, 320, 2, 2, 140, 38, {}, {148, 100}},
        // Narrow: every column is still 80 wide, and the content grows wider than the view.
        LayoutCase{"Narrow", 260, 100, 3, -1, 80, 1, 2, 80, 38,
                   {{164, 8, 80, 38}, {164, 54, 80, 38}, {252, 8, 80, 38}}, {332, 100}},
        // Column widths follow the wider button plus 20, between q and 2q (q = 80 here).
        LayoutCase{"Button50", 260, 100, 1, 50, 80, 1, 1, 80, 38, {{164, 8, 80, 38}}, {244, 100}},
        LayoutCase{"Button100", 260, 100, 1, 100, 80, 1, 1, 80, 38, {{164, 8, 120, 38}}, {284, 100}},
        LayoutCase{"Button200", 260, 100, 1, 200, 80, 1, 1, 80, 38, {{164, 8, 160, 38}}, {324, 100}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Before any pass the remembered width is 0, so 0 asks for nothing and 300 does. After preparing
// with 300, one pixel more is enough to ask again.
TEST(KeywordPaletteLayout, AskForANewPassWhenTheWidthChanges)
{
    KeywordPaletteLayout layout;
    EXPECT_FALSE(layout.shouldInvalidateForBoundsWidth(0));
    EXPECT_TRUE(layout.shouldInvalidateForBoundsWidth(300));
    layout.prepare({{}, QSizeF(300, 100), 2, {}});
    EXPECT_FALSE(layout.shouldInvalidateForBoundsWidth(300));
    EXPECT_TRUE(layout.shouldInvalidateForBoundsWidth(301));
}

} // namespace
