#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <optional>

// Where the parts of one grid cell sit and which of them show: the thumbnail area, the title under it, the badges
// kept inside the corners of the drawn picture whatever its aspect ratio, the favourite button and the rating
// stars, and what a click at a point hits. Pure arithmetic over the cell's frame and the photo's pixel size.
namespace PhotoGridCellGeometry {

// The size the cell classes add below the square thumbnail side (title lines and badges).
inline constexpr double kSizeDelta = 23;
inline constexpr double kBadgeSide = 16;
inline constexpr double kStarSide = 12;
inline constexpr int kStars = 5;
inline constexpr double kRatingGap = 3; // between the favourite button and the stars
// The picture is drawn inside the thumbnail area inset by this much on every side.
inline constexpr double kImageInset = 4;

struct BadgeLayout {
    double x = 0; // distance of the badges from the picture's left (or right) edge
    double y = 0; // distance from its top (or bottom) edge
    double m = 0; // the drawn picture's shorter side
    bool showVideo = false;
    bool showLocation = false;
    bool showFavorite = false;
    bool showRating = false;
    bool ratingEnabled = false;
    bool ratingAtImageLeft = false; // else right of the favourite button
};

// The badge layout for a thumbnail area W × H showing a photo of the given pixel size.
BadgeLayout badgeLayout(QSizeF imageViewSize, QSize pixelSize, bool acceptsAssetAttributes, bool isVideo,
                        bool hasLocation);

// The cell's parts, in the cell's own coordinates (its frame's top left is 0, 0).
struct Parts {
    QRectF imageView;
    QRectF title;
    QRectF videoBadge;
    QRectF locationBadge;
    QRectF favoriteButton;
    QRectF ratingIndicator;
    BadgeLayout badges;
};
Parts cellParts(QSizeF cellSize, QSize pixelSize, bool acceptsAssetAttributes, bool isVideo, bool hasLocation);

// The rectangle an image of `imageSize` fills when fitted, centred and keeping its aspect ratio, into the
// thumbnail area (inset by kImageInset).
QRectF pictureRect(const QRectF& imageView, QSizeF imageSize);

// The rounded selection frame's corner radius for a thumbnail area of this width.
double selectionCornerRadius(double imageViewWidth);

// The star a click at x (cell coordinates) means, 1 to 5; none outside the stars.
std::optional<int> starAt(const Parts& parts, double x);

enum class Hit { None, Picture, Title, FavoriteButton, RatingIndicator };
// What a click at `point` (cell coordinates) hits. A click on the thumbnail area of an unselected cell hits only
// where the shown image has a visible pixel; elsewhere it goes through to the grid. A selected cell, or one without
// an image, takes every click on its thumbnail area.
Hit hitTest(const Parts& parts, const QPointF& point, bool selected, const QImage& image);

} // namespace PhotoGridCellGeometry
