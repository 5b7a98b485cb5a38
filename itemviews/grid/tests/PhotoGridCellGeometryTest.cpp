/*
 * Checks the geometry of one grid cell on plain values. A view size and a photo's pixel size go
 * into badgeLayout, cellParts builds the cell's rectangles around that result, and starAt and
 * hitTest map points in them back to a star or a part of the cell.
 */
#include "itemviews/grid/PhotoGridCellGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace PhotoGridCellGeometry;

TEST(PhotoGridCellGeometryTest, BadgesStayInsideTheDrawnPicture)
{
    struct Case {
        const char* name;
        QSizeF view;
        QSize pixels;
        bool accepts;
        double x, y;
        bool video, location, favorite, rating;
    };
    // A 4:3 picture in a square view leaves bands above and below, so y grows to 34 while x stays
    // 10; the portrait swaps this to 32 and 12. Video, location and rating go when the shorter
    // side drops from 100 to 99, while favorite survives 110 × 99 and is gone at 90 × 90.
    const Case cases[] = {
        {"landscape", {180, 180}, {4000, 3000}, true, 10, 34, true, true, true, true},
        {"portrait", {180, 180}, {3000, 4000}, true, 32, 12, true, true, true, true},
        {"small square", {90, 90}, {1000, 1000}, true, 5, 7, false, false, false, false},
        {"zero pixel size", {180, 180}, {0, 0}, true, 14, 16, true, true, true, true},
        {"shorter side 99", {110, 99}, {1000, 1000}, true, 6, 8, false, false, true, false},
        {"shorter side 100", {120, 100}, {1000, 1000}, true, 6, 8, true, true, true, true},
        {"shared album", {180, 180}, {4000, 3000}, false, 10, 34, true, true, false, true},
        {"shared album, small", {90, 90}, {1000, 1000}, false, 5, 7, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BadgeLayout b = badgeLayout(c.view, c.pixels, c.accepts, true, true);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.showVideo, c.video);
        EXPECT_EQ(b.showLocation, c.location);
        EXPECT_EQ(b.showFavorite, c.favorite);
        EXPECT_EQ(b.showRating, c.rating);
        EXPECT_EQ(b.ratingEnabled, c.accepts);
        EXPECT_EQ(b.ratingAtImageLeft, !c.accepts);
    }
    // A photo that is no video and has no location shows neither badge at any size.
    const BadgeLayout plain = badgeLayout({400, 400}, {1000, 1000}, true, false, false);
    EXPECT_FALSE(plain.showVideo);
    EXPECT_FALSE(plain.showLocation);
}

TEST(PhotoGridCellGeometryTest, PartsSitInTheCell)
{
    // Zoom 0.25: a 186 × 203 cell, thumbnail area 186 × 180.
    const Parts parts = cellParts({186, 203}, {4000, 3000}, true, false, false);
    EXPECT_EQ(parts.imageView, QRectF(0, 0, 186, 180));
    EXPECT_EQ(parts.title, QRectF(0, 176, 186, 27));
    EXPECT_EQ(parts.favoriteButton.left(), parts.badges.x);
    // The badge inset is measured upward here, from the image area's bottom at 180, so the button
    // keeps clear of the empty band too.
    EXPECT_EQ(parts.favoriteButton.bottom(), 180 - parts.badges.y);
    EXPECT_EQ(parts.ratingIndicator.left(), parts.favoriteButton.right() + kRatingGap);
    // With no favorite button to follow, the rating starts at the left inset itself.
    const Parts shared = cellParts({186, 203}, {4000, 3000}, false, false, false);
    EXPECT_EQ(shared.ratingIndicator.left(), shared.badges.x);

    const double left = parts.ratingIndicator.left();
    // Stars count from 1: two star widths plus 1 lands in the third.
    EXPECT_EQ(starAt(parts, left + 1), 1);
    EXPECT_EQ(starAt(parts, left + 2 * kStarSide + 1), 3);
    EXPECT_EQ(starAt(parts, left + 5 * kStarSide - 1), 5);
    EXPECT_EQ(starAt(parts, left - 1), std::nullopt);
}

TEST(PhotoGridCellGeometryTest, SelectionFrameRadius)
{
    // The first three results fit 2 plus a fortieth of the argument (120 / 40 + 2 = 5); 1000 would
    // give 27 but is held at 11.
    EXPECT_EQ(selectionCornerRadius(40), 3);
    EXPECT_EQ(selectionCornerRadius(120), 5);
    EXPECT_EQ(selectionCornerRadius(360), 11);
    EXPECT_EQ(selectionCornerRadius(1000), 11);
}

TEST(PhotoGridCellGeometryTest, ClicksGoThroughTransparentPixelsOfUnselectedCells)
{
    const Parts parts = cellParts({186, 203}, {300, 400}, true, false, false);
    // A portrait thumbnail with a transparent left half.
    QImage image(60, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 80; ++y)
        for (int x = 30; x < 60; ++x)
            image.setPixel(x, y, qRgba(200, 100, 50, 255));
    // The height is 180 less 8, the width 172 × 3/4 = 129, so the thumbnail is drawn at 2.15 times
    // its size. Ten points in from the left is then pixel column 4, which is transparent, and ten
    // in from the right is column 55, which is opaque.
    const QRectF picture = pictureRect(parts.imageView, image.size());
    EXPECT_EQ(picture.height(), 172);
    EXPECT_DOUBLE_EQ(picture.width(), 129);
    const QPointF margin(10, 90);                                   // beside the portrait picture
    const QPointF clear(picture.left() + 10, picture.center().y()); // a transparent pixel
    const QPointF opaque(picture.right() - 10, picture.center().y());
    struct Case {
        QPointF point;
        bool selected;
        QImage image;
        Hit hit;
    };
    // Selecting the cell makes even the margin count as the picture, and so does a null image,
    // which has no pixels to test.
    const Case cases[] = {
        {margin, false, image, Hit::None},   {margin, true, image, Hit::Picture},
        {clear, false, image, Hit::None},    {opaque, false, image, Hit::Picture},
        {margin, false, QImage(), Hit::Picture}, {{90, 195}, false, image, Hit::Title},
        {parts.favoriteButton.center(), false, image, Hit::FavoriteButton},
        {parts.ratingIndicator.center(), false, image, Hit::RatingIndicator},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hitTest(parts, c.point, c.selected, c.image), c.hit) << c.point.x() << "," << c.point.y();
}

} // namespace
