/*
 * Works out the rectangles of a grid cell and maps points back to them. cellParts splits the cell
 * into thumbnail area and title, asks badgeLayout for the badge offsets and visibility, and places
 * badges, button and stars from those. hitTest and starAt then read the finished Parts, so clicks
 * follow the same geometry. Nothing is stored between calls.
 */
#include "itemviews/grid/PhotoGridCellGeometry.h"

#include <algorithm>
#include <cmath>

namespace PhotoGridCellGeometry {

namespace {

// The title starts this far into the thumbnail area: the picture's own inset leaves it empty.
constexpr double kTitleOverlap = kImageInset;

} // namespace

// The offsets start from the drawn picture's edge, not the cell's, and grow with its shorter side.
// A 300 × 400 photo in a 200 × 200 area is drawn 150 wide: m is 150, xi is 25 + 4 = 29, e is (150
// - 80) / 10 = 7, so x is 36 and y is 13. A square photo or one of unknown size counts as filling
// the height.
BadgeLayout badgeLayout(QSizeF imageViewSize, QSize pixelSize, bool acceptsAssetAttributes, bool isVideo,
                        bool hasLocation)
{
    const double w = imageViewSize.width();
    const double h = imageViewSize.height();
    const double pw = pixelSize.width();
    const double ph = pixelSize.height();
    double m = h;
    double xi = 4;
    double yi = 6;
    if (pw != 0 && ph != 0 && pw < ph) {
        const double drawnWidth = pw * h / ph;
        m = std::min(drawnWidth, h);
        xi = (w - drawnWidth) * 0.5 + 4;
    } else if (pw != 0 && ph != 0 && ph < pw) {
        const double drawnHeight = ph * w / pw;
        m = std::min(drawnHeight, m);
        yi = (h - drawnHeight) * 0.5 + 6;
    }
    // The extra offset is 0 up to a shorter side of 80 and grows to at most 10, reached at 180.
    double e = (m - 80) / 10;
    double x = xi;
    if (e < 0)
        e = 0;
    else {
        e = std::min(e, 10.0);
        x = xi + e;
    }
    BadgeLayout layout;
    // std::round rounds halves away from zero.
    layout.x = std::round(x);
    layout.y = std::round(yi + e);
    layout.m = m;
    layout.showVideo = m >= 100 && isVideo;
    layout.showLocation = m >= 100 && hasLocation;
    // The button and stars depend on the width of the thumbnail area, while the video and location
    // badges depend on the drawn picture. A narrow photo can therefore lose its badges and keep
    // its stars.
    layout.showFavorite = w >= 100 && acceptsAssetAttributes;
    layout.showRating = w >= 120;
    layout.ratingEnabled = acceptsAssetAttributes;
    layout.ratingAtImageLeft = !acceptsAssetAttributes;
    return layout;
}

// Rectangles are filled in even for parts that do not show, so callers must check the flags in
// badges first. A 200 × 223 cell gets a 200 × 200 thumbnail area and a title from 196 down, 27
// high.
Parts cellParts(QSizeF cellSize, QSize pixelSize, bool acceptsAssetAttributes, bool isVideo, bool hasLocation)
{
    Parts parts;
    const double imageHeight = std::max(0.0, cellSize.height() - kSizeDelta);
    parts.imageView = QRectF(0, 0, cellSize.width(), imageHeight);
    parts.title = QRectF(0, std::max(0.0, imageHeight - kTitleOverlap), cellSize.width(),
                         cellSize.height() - std::max(0.0, imageHeight - kTitleOverlap));
    const BadgeLayout b = badgeLayout(parts.imageView.size(), pixelSize, acceptsAssetAttributes, isVideo, hasLocation);
    parts.badges = b;
    const double w = parts.imageView.width();
    const double h = parts.imageView.height();
    parts.videoBadge = QRectF(b.x, b.y, kBadgeSide, kBadgeSide);
    parts.locationBadge = QRectF(w - b.x - kBadgeSide, b.y, kBadgeSide, kBadgeSide);
    parts.favoriteButton = QRectF(b.x, h - b.y - kBadgeSide, kBadgeSide, kBadgeSide);
    const double ratingLeft = b.ratingAtImageLeft ? b.x : b.x + kBadgeSide + kRatingGap;
    // Subtracting half of both heights centres the 12-high stars on the 16-high favourite button's
    // line.
    parts.ratingIndicator = QRectF(ratingLeft, h - b.y - (kBadgeSide + kStarSide) / 2, kStars * kStarSide, kStarSide);
    return parts;
}

// Small images are scaled up as well. A 400 × 300 image in a 200 × 200 area fits the inset 192 ×
// 192 as 192 × 144, placed at 4, 28. With no image size the whole inset area is returned.
QRectF pictureRect(const QRectF& imageView, QSizeF imageSize)
{
    const QRectF area = imageView.adjusted(kImageInset, kImageInset, -kImageInset, -kImageInset);
    if (imageSize.isEmpty() || area.isEmpty())
        return area;
    const QSizeF fitted = imageSize.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
                  fitted.width(), fitted.height());
}

double selectionCornerRadius(double imageViewWidth)
{
    const double b = imageViewWidth / 40;
    // Both branches meet at 3 for a width of 40. A width of 200 gives 5 + 2 = 7, and from 360 on
    // the radius stays at 11.
    return b <= 1 ? 3 : std::min(b, 9.0) + 2;
}

// Looks at x alone, so the caller must already know that the point is on the stars' line and that
// they show. 25 points into the stars gives int(25 / 12) + 1 = 3.
std::optional<int> starAt(const Parts& parts, double x)
{
    const QRectF& stars = parts.ratingIndicator;
    if (x < stars.left() || x >= stars.right())
        return std::nullopt;
    return std::clamp(int((x - stars.left()) / kStarSide) + 1, 1, kStars);
}

// The order decides overlaps: button and stars lie over the picture and come first. The title's
// top strip lies under the thumbnail area, which returns an answer of its own, so that strip never
// counts as title. Disabled stars count as picture.
Hit hitTest(const Parts& parts, const QPointF& point, bool selected, const QImage& image)
{
    const BadgeLayout& b = parts.badges;
    if (b.showFavorite && parts.favoriteButton.contains(point))
        return Hit::FavoriteButton;
    if (b.showRating && parts.ratingIndicator.contains(point))
        return b.ratingEnabled ? Hit::RatingIndicator : Hit::Picture;
    if (parts.imageView.contains(point)) {
        if (selected || image.isNull())
            return Hit::Picture;
        const QRectF picture = pictureRect(parts.imageView, image.size());
        if (!picture.contains(point))
            return Hit::None;
        // The pixel under the point, in the image's own pixels.
        const int px = std::clamp(int((point.x() - picture.x()) * image.width() / picture.width()), 0, image.width() - 1);
        // contains() accepts the right and bottom edges, where the scaled position equals the
        // image's width or height; the clamp keeps it on the last pixel.
        const int py = std::clamp(int((point.y() - picture.y()) * image.height() / picture.height()), 0, image.height() - 1);
        return qAlpha(image.pixel(px, py)) > 0 ? Hit::Picture : Hit::None;
    }
    if (parts.title.contains(point))
        return Hit::Title;
    return Hit::None;
}

} // namespace PhotoGridCellGeometry
