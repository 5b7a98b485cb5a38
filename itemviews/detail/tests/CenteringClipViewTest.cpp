/*
 * Feeds proposed visible rectangles to CenteringClipView::constrainBoundsRect and compares what
 * comes back with expected rectangles. One parameterised test copies a table row into the
 * geometry, makes the call and checks position and size, so another situation needs only another
 * row. The rows that have a document share one of 400×300 and vary the proposal, insets,
 * orientation and pixel density.
 */
#include "itemviews/detail/CenteringClipView.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QRectF proposed;
    std::optional<QRectF> document;
    // Scales the insets against the proposed width: 100 proposed over 200 current is 0.5, so a
    // left inset of 10 counts as 5 and a top one of 20 as 10. With 0 here they stay unscaled.
    qreal currentWidth;
    QMarginsF insets;
    bool flipped;
    // Edges are rounded to this grid, not sizes. At 1, a left edge of 10.3 becomes 10 and a right
    // edge of 110.7 becomes 111, so the width is 101; at 2 they become 10.5 and 110.5, so it is
    // 100.
    qreal pixelsPerUnit;
    QRectF expected;
};

class CenteringClipViewTest : public ::testing::TestWithParam<Case> { };

TEST_P(CenteringClipViewTest, ConstrainsTheProposedBounds)
{
    const Case& c = GetParam();
    CenteringClipView::Geometry geometry;
    geometry.documentFrame = c.document;
    geometry.currentBoundsWidth = c.currentWidth;
    geometry.contentInsets = c.insets;
    geometry.flipped = c.flipped;
    geometry.pixelsPerUnit = c.pixelsPerUnit;
    const QRectF result = CenteringClipView::constrainBoundsRect(c.proposed, geometry);
    EXPECT_DOUBLE_EQ(result.x(), c.expected.x()) << c.name;
    EXPECT_DOUBLE_EQ(result.y(), c.expected.y()) << c.name;
    EXPECT_DOUBLE_EQ(result.width(), c.expected.width()) << c.name;
    EXPECT_DOUBLE_EQ(result.height(), c.expected.height()) << c.name;
}

const QRectF doc(0, 0, 400, 300);

// Tests are named by index, such as case0, because GoogleTest allows no spaces in these names. A
// row's own name appears in the failure message.
INSTANTIATE_TEST_SUITE_P(
    Table, CenteringClipViewTest,
    ::testing::Values(
        Case{"no document: unchanged", QRectF(-37.3, 12.2, 50, 40), std::nullopt, 50, {}, true, 1, QRectF(-37.3, 12.2, 50, 40)},
        Case{"inside: unchanged", QRectF(100, 50, 200, 150), doc, 200, {}, true, 1, QRectF(100, 50, 200, 150)},
        Case{"smaller document: centred both ways", QRectF(30, -20, 800, 600), doc, 400, {}, true, 1, QRectF(-200, -150, 800, 600)},
        Case{"past the right and bottom edges", QRectF(350, 250, 200, 150), doc, 200, {}, true, 1, QRectF(200, 150, 200, 150)},
        Case{"before the left and top edges", QRectF(-50, -10, 200, 150), doc, 200, {}, true, 1, QRectF(0, 0, 200, 150)},
        Case{"equal width sits on the document", QRectF(-30, 0, 400, 150), doc, 400, {}, true, 1, QRectF(0, 0, 400, 150)},
        Case{"insets extend the document", QRectF(-50, -50, 200, 150), doc, 200, QMarginsF(10, 20, 30, 40), true, 1,
             QRectF(-10, -20, 200, 150)},
        Case{"not flipped: bottom inset at minimum y", QRectF(-50, -50, 200, 150), doc, 200, QMarginsF(10, 20, 30, 40),
             false, 1, QRectF(-10, -40, 200, 150)},
        Case{"insets scale with the zoom", QRectF(-50, -50, 100, 75), doc, 200, QMarginsF(10, 20, 30, 40), true, 1,
             QRectF(-5, -10, 100, 75)},
        Case{"right inset lets it pass the edge", QRectF(390, 0, 200, 150), doc, 200, QMarginsF(0, 0, 30, 0), true, 1,
             QRectF(230, 0, 200, 150)},
        Case{"edges rounded to device pixels", QRectF(10.3, 20.6, 100.4, 50.2), doc, 100, {}, true, 1,
             QRectF(10, 21, 101, 50)},
        Case{"at magnification 2 half units are pixels", QRectF(10.3, 20.6, 100.4, 50.2), doc, 100, {}, true, 2,
             QRectF(10.5, 20.5, 100, 50.5)},
        Case{"no current width: insets unscaled", QRectF(-50, -50, 200, 150), doc, 0, QMarginsF(10, 20, 0, 0), true, 1,
             QRectF(-10, -20, 200, 150)}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

} // namespace
