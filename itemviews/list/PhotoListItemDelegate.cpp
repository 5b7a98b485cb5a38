/*
 * Draws each list cell in two layers, the style's row background and then content chosen by
 * column, and turns left clicks on the rating cell into signals. The rating, the location badge
 * and the loading tile go through paintCached, so rows that look alike share one pixmap in
 * m_looks. Painting and hit testing use the same heartRect and starRect, which keeps a click on
 * the shape the user sees. Clicks only emit a row and a value; the model is not written here.
 */
#include "itemviews/list/PhotoListItemDelegate.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "ui/drawing/StarShape.h"
#include "itemviews/list/PhotoListThumbnails.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

using Model = AssetCollectionItemModel;

constexpr int kRatingMargin = 6;
constexpr int kHeartGap = 6;
const QColor kFavoriteColor(236, 64, 92);

QColor textColor(const QStyleOptionViewItem& option)
{
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
    return option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

} // namespace

PhotoListItemDelegate::PhotoListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) { }

QRect PhotoListItemDelegate::heartRect(const QRect& cell)
{
    // In a cell at 0,0 that is 50 high, center().y() is 24, so the heart covers x 6 to 21 and y 16
    // to 31.
    return QRect(cell.left() + kRatingMargin, cell.center().y() - kHeartSide / 2, kHeartSide, kHeartSide);
}

QRect PhotoListItemDelegate::starRect(const QRect& cell, int star)
{
    // Star 1 starts at 6 + 16 + 6 = 28 and star 5 at 84. The star rects touch but never overlap,
    // so a point belongs to one star at most.
    const int left = cell.left() + kRatingMargin + kHeartSide + kHeartGap + (star - 1) * kStarSide;
    return QRect(left, cell.center().y() - kStarSide / 2, kStarSide, kStarSide);
}

QRect PhotoListItemDelegate::thumbnailRect(const QRect& cell)
{
    return cell.adjusted(kThumbnailInset, kThumbnailInset, -kThumbnailInset, -kThumbnailInset);
}

QSize PhotoListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (index.column()) {
    case Model::PhotoColumn: return QSize(72, kRowHeight);
    // Comes to 2 * 6 + 16 + 6 + 5 * 14 = 104, with the same margin on both sides; it has to follow
    // the layout in heartRect and starRect.
    case Model::RatingColumn: return QSize(2 * kRatingMargin + kHeartSide + kHeartGap + kStars * kStarSide, kRowHeight);
    case Model::LocationColumn: return QSize(28, kRowHeight);
    // Only the width depends on the text; the height stays fixed even for cells with several
    // lines.
    default: return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }
}

void PhotoListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's background and selection as the style draws them, then the column's own content. The model
    // answers none of the roles that would change the background's look, so the cell's option is used as it
    // comes (reading every role of every cell per frame cost more than drawing it).
    QStyleOptionViewItem background = option;
    background.index = index;
    background.features.setFlag(QStyleOptionViewItem::HasDisplay, false);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // paintLines changes the pen and font and does not put them back, so the save and restore keep
    // them, and the clip, from reaching the next cell.
    painter->save();
    painter->setClipRect(option.rect);
    switch (index.column()) {
    case Model::PhotoColumn: paintThumbnail(*painter, option.rect, index); break;
    case Model::RatingColumn: paintRating(*painter, option, index); break;
    case Model::LocationColumn: paintLocationBadge(*painter, option, index); break;
    default: paintLines(*painter, option, index.data(Qt::DisplayRole).toString()); break;
    }
    painter->restore();
}

// The key must hold everything the draw callback depends on, since a hit copies the old pixmap
// without calling it. The first number keeps the kinds of cell apart: -2 for the loading tile, -1
// for the location badge, 0 or 1 for a rating without or with the favourite.
void PhotoListItemDelegate::paintCached(QPainter& painter, const QRect& cell, LookKey key,
                                        const std::function<void(QPainter&, const QRect&)>& draw) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Callers leave the last three slots at 0. Filling them here gives a resized column or a
    // screen with another ratio its own pixmap instead of a stretched one.
    std::get<3>(key) = cell.width();
    std::get<4>(key) = cell.height();
    std::get<5>(key) = ratio;
    auto found = m_looks.find(key);
    if (found == m_looks.end()) {
        // Few looks exist (rating × favourite × text colour); a change of size or screen starts afresh.
        if (m_looks.size() >= 64)
            m_looks.clear();
        // A 120 x 50 cell at ratio 2 gets 240 x 100 pixels. The ratio is set before the painter
        // opens, so the callback still draws in the cell's units.
        QPixmap pixmap(cell.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter drawing(&pixmap);
        // The callback gets a rect at the origin, not the cell's place in the view, and must lay
        // out its shapes from that one.
        draw(drawing, QRect(QPoint(0, 0), cell.size()));
        // The painter has to let go of the pixmap before it is moved into the map.
        drawing.end();
        found = m_looks.emplace(key, std::move(pixmap)).first;
    }
    painter.drawPixmap(cell.topLeft(), found->second);
}

void PhotoListItemDelegate::paintThumbnail(QPainter& painter, const QRect& cell, const QModelIndex& index) const
{
    const QRect area = thumbnailRect(cell);
    const QString identifier = index.data(Model::LocalIdentifierRole).toString();
    const PhotoListThumbnails::Shown shown = m_thumbnails ? m_thumbnails->thumbnail(identifier) : PhotoListThumbnails::Shown{};
    // Failure is tested before the null image, otherwise a failed thumbnail without an image would
    // look as if it were still on its way.
    if (shown.failed) {
        paintPhotoPlaceholder(painter, area, QApplication::palette());
        return;
    }
    if (shown.image.isNull()) {
        // The tile of a thumbnail on its way, alike in every row.
        QColor tile = QApplication::palette().color(QPalette::Mid);
        tile.setAlpha(35);
        paintCached(painter, cell, {-2, 0, tile.rgba(), 0, 0, 0}, [&](QPainter& p, const QRect& drawn) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(tile);
            p.drawRoundedRect(QRectF(thumbnailRect(drawn)), kThumbnailCornerRadius, kThumbnailCornerRadius);
        });
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Sizes are compared in device pixels: a 72 x 50 cell leaves 64 x 42 inside the inset, so 128
    // x 84 at ratio 2. The 64 x 64 cells of the drag picture need 56 x 56 instead.
    const QSize pixels = area.size() * ratio;
    // Made as the image arrived; made here only when the cell's size or the screen changed since.
    QImage drawn = shown.drawn.size() == pixels ? shown.drawn
                                                : PhotoListThumbnails::roundedCrop(shown.image, pixels, kThumbnailCornerRadius * ratio);
    // Without the ratio the image would be drawn at its pixel size, twice too large at ratio 2.
    // The change stays in this copy, as QImage detaches from the shared data.
    drawn.setDevicePixelRatio(ratio);
    painter.drawImage(area.topLeft(), drawn);
}

void PhotoListItemDelegate::paintRating(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool favorite = index.data(Model::FavoriteRole).toBool();
    // A missing value reads as 0, and a value outside the range, such as 7, is drawn as five
    // stars.
    const int rating = std::clamp(index.data(Model::StarRatingRole).toInt(), 0, kStars);
    QColor line = textColor(option);
    // The faded alpha is part of line.rgba() in the key, so editable and locked ratings do not
    // share a pixmap. A favourite's heart does not use this colour and stays at full strength.
    if (!m_acceptsAssetAttributes)
        line.setAlphaF(0.45);
    // Stroking the heart and five stars of every row was most of a frame's drawing; each look is drawn once.
    paintCached(painter, option.rect, {favorite ? 1 : 0, rating, line.rgba(), 0, 0, 0}, [&](QPainter& p, const QRect& cell) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF heart = QRectF(heartRect(cell)).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QPen(favorite ? kFavoriteColor.darker(120) : line, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(favorite ? QBrush(kFavoriteColor) : Qt::NoBrush);
        p.drawPath(heartPath(heart));
        for (int star = 1; star <= kStars; ++star)
            paintRatingStar(p, QRectF(starRect(cell, star)).adjusted(1, 1, -1, -1), star <= rating, line);
    });
}

void PhotoListItemDelegate::paintLines(QPainter& painter, const QStyleOptionViewItem& option, const QString& text) const
{
    if (text.isEmpty())
        return;
    painter.setPen(textColor(option));
    painter.setFont(option.font);
    const QFontMetrics metrics(option.font);
    const QRect area = option.rect.adjusted(6, 2, -6, -2);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // As many lines as fit, centred as a block; each line elided on its own.
    const int fitting = std::max(1, std::min(int(lines.size()), area.height() / std::max(1, metrics.height())));
    // With a 50 high cell and 16 high lines, 46 / 16 allows two lines, and the block starts (46 -
    // 32) / 2 = 7 below the area's top. Further lines are dropped. One line is drawn even when the
    // font is taller than the area, and the clip cuts it.
    int y = area.top() + (area.height() - fitting * metrics.height()) / 2;
    for (int i = 0; i < fitting; ++i, y += metrics.height()) {
        const QString elided = metrics.elidedText(lines[i], Qt::ElideRight, area.width());
        painter.drawText(QRect(area.left(), y, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, elided);
    }
}

void PhotoListItemDelegate::paintLocationBadge(QPainter& painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    if (!index.data(Model::HasLocationRole).toBool())
        return;
    const QColor line = textColor(option);
    // The fill colour is fixed, so the outline colour is all the key needs besides the badge's own
    // number.
    paintCached(painter, option.rect, {-1, 0, line.rgba(), 0, 0, 0}, [&](QPainter& p, const QRect& cell) {
        const int side = 16;
        const QRectF pin(cell.center().x() - side / 2.0, cell.center().y() - side / 2.0, side, side);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(line, 1.1));
        p.setBrush(QColor(64, 140, 236));
        p.drawPath(pinPath(pin));
    });
}

bool PhotoListItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    if (index.column() != Model::RatingColumn || !m_acceptsAssetAttributes)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The cast relies on the type check above: all three types that get here are mouse events.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->pos();
    // At x 60 in a cell starting at 0 this finds star 3, which covers 56 to 69. With a rating of 2
    // the release sends 3; with a rating of 3 it sends 0.
    std::optional<int> star;
    for (int n = 1; n <= kStars; ++n)
        if (starRect(option.rect, n).contains(at))
            star = n;
    const bool onHeart = heartRect(option.rect).contains(at);
    if (!star && !onHeart)
        return false;
    // The press and a double click's second press are taken so the row's selection stays; the release acts.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (onHeart) {
            emit favoriteClicked(index.row());
        } else {
            // The star of the rating the photo has takes it away again.
            const int rating = index.data(Model::StarRatingRole).toInt();
            emit ratingClicked(index.row(), *star == rating ? 0 : *star);
        }
    }
    return true;
}
