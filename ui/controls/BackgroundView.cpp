/*
 * Paints simple fills and one triangle straight from the palette or fixed colours, keeping no
 * state.
 */
#include "ui/controls/BackgroundView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

void BackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the exposed area is filled; the rest still holds its earlier pixels.
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
}

ColorView::ColorView(QWidget* parent)
    : QWidget(parent)
{
}

QColor ColorView::systemBlue()
{
    return QColor(0, 122, 255);
}

void ColorView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), systemBlue());
}

TransparentView::TransparentView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

TriangleView::TriangleView(QWidget* parent)
    : QWidget(parent)
{
}

QColor TriangleView::fillColor()
{
    return QColor::fromRgbF(1, 1, 1, 0.5);
}

void TriangleView::paintEvent(QPaintEvent*)
{
    const QRectF bounds = rect();
    QPainterPath path;
    // Starts at the tip, halfway down the left edge, then runs to the bottom and top right
    // corners.
    path.moveTo(bounds.left(), bounds.center().y());
    path.lineTo(bounds.right(), bounds.bottom());
    path.lineTo(bounds.right(), bounds.top());
    path.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel pen straddles the outline, so its inner half lies over the fill: two layers at
    // 0.5 give 0.75 opacity there, a slightly denser rim.
    painter.setPen(QPen(fillColor(), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fillColor());
    painter.drawPath(path);
}
