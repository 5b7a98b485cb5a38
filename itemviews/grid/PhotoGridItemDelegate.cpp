/*
 * Paints a grid cell from its model index: selection, then picture, placeholder or tile, then
 * badges and stars, then the title. paint() turns Qt's style option into a Cell for paintCell(),
 * which takes the positions from cellParts(). Two caches filled from const methods spare repeated
 * work while painting: badge pixmaps by kind, size and pixel ratio, and prepared title lines by
 * their text. The lines depend on the title font, so a font change must empty that cache.
 */
#include "itemviews/grid/PhotoGridItemDelegate.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridThumbnails.h"
#include "ui/drawing/StarShape.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace {

using Model = AssetCollectionItemModel;
namespace G = PhotoGridCellGeometry;

// The limit of the line cache, counted in lines since they are inserted at the default cost of 1.
constexpr int kCachedLines = 8000;

QPainterPath videoPath(const QRectF& r)
{
    QPainterPath path;
    const double w = r.width();
    const double h = r.height();
    path.addRoundedRect(QRectF(r.left(), r.top() + h * 0.25, w * 0.62, h * 0.5), w * 0.08, w * 0.08);
    QPolygonF lens;
    lens << QPointF(r.left() + w * 0.66, r.top() + h * 0.5) << QPointF(r.right(), r.top() + h * 0.27)
         << QPointF(r.right(), r.top() + h * 0.73);
    // The polygon is added open; closing it gives the outline its third edge, from the lower right
    // corner back to the tip.
    path.addPolygon(lens);
    path.closeSubpath();
    return path;
}

} // namespace

PhotoGridItemDelegate::PhotoGridItemDelegate(QObject* parent)
    : QAbstractItemDelegate(parent), m_titleField(std::make_unique<PhotoGridTextField>([] {
          QFont font = QApplication::font();
          // A font set in pixels reports a point size of −1, and then 9 points are used. A 10
          // point font gives 8.5.
          font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.85 : 9);
          return font;
      }())),
      m_lines(kCachedLines)
{
}

void PhotoGridItemDelegate::setTitleFont(const QFont& font)
{
    m_titleField = std::make_unique<PhotoGridTextField>(font);
    // The cached lines were prepared with the old font and are keyed by text alone, so they would
    // be found again and drawn in it.
    m_lines.clear();
}

const QPixmap& PhotoGridItemDelegate::badge(Badge kind, double side, double devicePixelRatio) const
{
    // Kind, side in quarter points and pixel ratio in hundredths share one number, 24 bits for
    // each of the last two. A side of 16 at ratio 1.5 is stored as 64 and 150; a side of 16.1 also
    // rounds to 64 and reuses that pixmap.
    const quint64 key = (quint64(kind) << 48) | (quint64(std::lround(side * 4)) << 24) | quint64(std::lround(devicePixelRatio * 100));
    auto found = m_badges.constFind(key);
    if (found != m_badges.constEnd())
        return *found;
    // Badges are drawn once per kind and size, with a soft dark outline so they read on any photo.
    QPixmap pixmap(QSize(int(std::ceil(side * devicePixelRatio)), int(std::ceil(side * devicePixelRatio))));
    // Set before the painter opens, so the drawing below is in points: a side of 16 at ratio 1.5
    // is 24 pixels wide.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin leaves room for the outline: at a side of 16 it is 1.6, and the dark line reaches
    // 1 beyond the path.
    const QRectF r(side * 0.1, side * 0.1, side * 0.8, side * 0.8);
    QPainterPath path;
    QColor fill = Qt::white;
    bool filled = true;
    switch (kind) {
    case Badge::Video: path = videoPath(r); break;
    case Badge::Location: path = pinPath(r); break;
    case Badge::HeartFull: path = heartPath(r); fill = QColor(236, 64, 92); break;
    case Badge::HeartEmpty: path = heartPath(r); filled = false; break;
    case Badge::StarFull: path = starPath(r); fill = QColor(255, 196, 0); break;
    case Badge::StarEmpty: path = starPath(r); filled = false; break;
    case Badge::Placeholder: break;
    }
    // The dark line goes first and is wider than the white one drawn over it (3 against 2 at a
    // side of 24), so a rim stays visible around empty hearts and stars.
    p.setPen(QPen(QColor(0, 0, 0, 110), std::max(1.0, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(filled ? QPen(Qt::NoPen) : QPen(Qt::white, std::max(1.0, side / 12)));
    p.setBrush(filled ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPath(path);
    p.end();
    return *m_badges.insert(key, pixmap);
}

const QStaticText& PhotoGridItemDelegate::staticLine(const QString& line) const
{
    if (const QStaticText* found = m_lines.object(line))
        return *found;
    auto* text = new QStaticText(line);
    // Keeps a title that contains markup from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->prepare(QTransform(), m_titleField->font());
    // The cache takes ownership and may drop older lines to make room, so a returned reference
    // should be used before the next call, as paintTitle() does.
    m_lines.insert(line, text);
    return *m_lines.object(line);
}

void PhotoGridItemDelegate::paintTitle(QPainter& painter, const QRectF& rect, const QString& title) const
{
    if (title.isEmpty())
        return;
    const QString flowed = m_titleField->flowedText(title, rect.width());
    const int lineFeed = int(flowed.indexOf(QLatin1Char('\n')));
    // Splits at the first line feed; without one the second line is empty.
    const QString lines[2] = {lineFeed < 0 ? flowed : flowed.left(lineFeed), lineFeed < 0 ? QString() : flowed.mid(lineFeed + 1)};
    const QFontMetricsF metrics(m_titleField->font());
    double y = rect.top();
    painter.setFont(m_titleField->font());
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            y += metrics.height();
            continue;
        }
        const QStaticText& text = staticLine(line);
        // Centres the line: 60 wide in 100 starts 20 in. A line wider than the field starts at its
        // left edge.
        const double x = rect.left() + std::max(0.0, (rect.width() - text.size().width()) / 2);
        painter.drawStaticText(QPointF(std::round(x), std::round(y)), text);
        y += metrics.height();
    }
}

G::Parts PhotoGridItemDelegate::cellParts(const QModelIndex& index, QSizeF cellSize) const
{
    return G::cellParts(cellSize, index.data(Model::PixelSizeRole).toSize(), m_acceptsAssetAttributes,
                        index.data(Model::IsVideoRole).toBool(), index.data(Model::HasLocationRole).toBool());
}

void PhotoGridItemDelegate::paintCell(QPainter& painter, const Cell& cell, const QModelIndex& index) const
{
    const QPalette palette = QApplication::palette();
    const QSize pixels = index.data(Model::PixelSizeRole).toSize();
    const G::Parts parts = cellParts(index, cell.frame.size());
    painter.save();
    // The parts are relative to the cell's top left corner, so from here to restore() the drawing
    // is in cell coordinates.
    painter.translate(cell.frame.topLeft());

    if (cell.selected) {
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = G::selectionCornerRadius(parts.imageView.width());
        // The Active group keeps the highlight the same when the window loses focus.
        painter.setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 2));
        QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
        fill.setAlpha(50);
        painter.setBrush(fill);
        // Drawn 1 point inside, so the outer half of the pen, 2 wide, stays within the image view.
        painter.drawRoundedRect(parts.imageView.adjusted(1, 1, -1, -1), radius, radius);
    }

    const QString identifier = index.data(Model::LocalIdentifierRole).toString();
    const PhotoGridThumbnails::Shown shown = m_thumbnails ? m_thumbnails->thumbnail(identifier) : PhotoGridThumbnails::Shown{};
    const QRectF area = parts.imageView.adjusted(G::kImageInset, G::kImageInset, -G::kImageInset, -G::kImageInset);
    if (!shown.image.isNull()) {
        const QRectF picture = G::pictureRect(parts.imageView, shown.image.size());
        // In points, to compare with the cell: 300 by 200 pixels at ratio 2 count as 150 by 100. A
        // picture rectangle of 151 by 100.4 is then near enough to draw the image unscaled.
        const QSizeF natural = QSizeF(shown.image.size()) / shown.image.devicePixelRatio();
        if (std::abs(natural.width() - picture.width()) <= 1.5 && std::abs(natural.height() - picture.height()) <= 1.5) {
            // Scaled on arrival to this very size: drawn pixel for pixel, on whole points.
            const QPointF centred = picture.center() - QPointF(natural.width() / 2, natural.height() / 2);
            painter.drawImage(QPointF(std::round(centred.x()), std::round(centred.y())), shown.image);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(picture, shown.image);
        }
    } else if (shown.failed) {
        paintPhotoPlaceholder(painter, area, palette);
    } else {
        // Still on its way: a quiet tile the size of the photo's shape.
        QColor tile = palette.color(QPalette::Mid);
        tile.setAlpha(35);
        // No image has arrived to give the shape, so it comes from the model's pixel size.
        painter.fillRect(G::pictureRect(parts.imageView, QSizeF(pixels)), tile);
    }

    const G::BadgeLayout& b = parts.badges;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (b.showVideo)
        painter.drawPixmap(parts.videoBadge.topLeft(), badge(Badge::Video, G::kBadgeSide, dpr));
    if (b.showLocation)
        painter.drawPixmap(parts.locationBadge.topLeft(), badge(Badge::Location, G::kBadgeSide, dpr));
    const bool showControls = cell.hovered || cell.selected;
    if (b.showFavorite) {
        const bool favorite = index.data(Model::FavoriteRole).toBool();
        // A favourite keeps its heart at all times; the empty heart needs the cell hovered or
        // selected.
        if (favorite || showControls)
            painter.drawPixmap(parts.favoriteButton.topLeft(),
                               badge(favorite ? Badge::HeartFull : Badge::HeartEmpty, G::kBadgeSide, dpr));
    }
    if (b.showRating) {
        const int rating = index.data(Model::StarRatingRole).toInt();
        for (int star = 1; star <= G::kStars; ++star) {
            // Stars run upwards, so the first one not to be shown ends the row. A rating of 3
            // draws three full stars, and the empty ones follow when controls show and rating is
            // enabled.
            if (star > rating && !(showControls && b.ratingEnabled))
                break;
            const QPointF at(parts.ratingIndicator.left() + (star - 1) * G::kStarSide, parts.ratingIndicator.top());
            painter.drawPixmap(at, badge(star <= rating ? Badge::StarFull : Badge::StarEmpty, G::kStarSide, dpr));
        }
    }

    if (m_showsTitles) {
        // paintTitle() draws with the painter's current pen; without this a selected cell's title
        // would take the highlight colour set above.
        painter.setPen(palette.color(QPalette::Text));
        paintTitle(painter, parts.title, index.data(Model::CachedCleanTitleRole).toString());
    }
    painter.restore();
}

void PhotoGridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintCell(*painter,
              {QRectF(option.rect), bool(option.state & QStyle::State_Selected), bool(option.state & QStyle::State_MouseOver)},
              index);
}

QSize PhotoGridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Hands back the size it was given, because the grid layout decides the cell size and not the
    // content.
    return option.rect.size();
}
