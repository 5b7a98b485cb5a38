/*
 * Draws a "none" mark and a row of stars and turns mouse positions into ratings. Painting and hit
 * testing both take their cells from ratingRect, so the drawn and clickable places stay together.
 * Mouse moves keep the hovered rating that painting fills up to, and a left release emits the
 * rating under the pointer.
 */
#include "itemviews/RatingMenuItemView.h"

#include "ui/drawing/StarShape.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kSide = 16;
constexpr int kGap = 4;
constexpr int kLeftMargin = 22; // lines the stars up with the menu's item titles
constexpr int kVerticalMargin = 3;

} // namespace

RatingMenuItemView::RatingMenuItemView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ratingMenuItemView"));
    // Without tracking, move events arrive only while a button is held, and hovering would fill
    // nothing.
    setMouseTracking(true);
    setToolTip(tr("Rating", "Action menu: star rating"));
}

QSize RatingMenuItemView::sizeHint() const
{
    // Six cells, the mark included: 22 + 6 × 20 + 4 = 146 wide and 16 + 6 = 22 high.
    return {kLeftMargin + (kStars + 1) * (kSide + kGap) + kGap, kSide + 2 * kVerticalMargin};
}

QRect RatingMenuItemView::ratingRect(int rating) const
{
    return {kLeftMargin + rating * (kSide + kGap), (height() - kSide) / 2, kSide, kSide};
}

std::optional<int> RatingMenuItemView::ratingAt(const QPoint& point) const
{
    // Widening by half the gap makes neighbouring cells meet without overlapping: x 20 to 39 gives
    // 0, 40 to 59 gives 1.
    for (int rating = 0; rating <= kStars; ++rating)
        if (ratingRect(rating).adjusted(-kGap / 2, -kVerticalMargin, kGap / 2, kVerticalMargin).contains(point))
            return rating;
    return std::nullopt;
}

void RatingMenuItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    // No hover and a hover on the mark both fill no star; only the latter highlights the mark.
    const int filled = m_hovered.value_or(0);

    // The "none" mark: a circle with a stroke through it.
    const QRectF mark = QRectF(ratingRect(0)).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(m_hovered == 0 ? palette().color(QPalette::Highlight) : line, 1.3));
    painter.drawEllipse(mark);
    painter.drawLine(mark.topRight() + QPointF(-2, 2), mark.bottomLeft() + QPointF(2, -2));

    for (int star = 1; star <= kStars; ++star)
        paintRatingStar(painter, ratingRect(star), star <= filled, line);
}

void RatingMenuItemView::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hovered = ratingAt(event->pos());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void RatingMenuItemView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mouseReleaseEvent(event);
    if (const std::optional<int> rating = ratingAt(event->pos()))
        emit ratingChosen(*rating);
    event->accept();
}

void RatingMenuItemView::leaveEvent(QEvent* event)
{
    m_hovered.reset();
    update();
    QWidget::leaveEvent(event);
}
