/*
 * Builds small symbols as vector paths whose points are fractions of the given rectangle, so they
 * scale to any size. The path functions only return outlines; the two paint functions draw with a
 * caller's painter. paintRatingStar() leaves its pen, brush and antialiasing set on that painter,
 * while paintPhotoPlaceholder() restores what it found.
 */
#include "ui/drawing/StarShape.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

QPainterPath heartPath(const QRectF& r)
{
    QPainterPath path;
    const double w = r.width();
    const double h = r.height();
    // From the bottom tip one curve climbs the left side to the notch at 28% of the height, and
    // its mirror image returns down the right. Some control points lie 5% outside the rectangle,
    // but they only pull: the left curve's midpoint is at 12.5% of the width.
    path.moveTo(r.left() + w / 2, r.top() + h * 0.95);
    path.cubicTo(r.left() - w * 0.05, r.top() + h * 0.55, r.left() + w * 0.05, r.top() - h * 0.05, r.left() + w / 2,
                 r.top() + h * 0.28);
    path.cubicTo(r.left() + w * 0.95, r.top() - h * 0.05, r.left() + w * 1.05, r.top() + h * 0.55, r.left() + w / 2,
                 r.top() + h * 0.95);
    return path;
}

QPainterPath pinPath(const QRectF& r)
{
    QPainterPath path;
    const double w = r.width();
    const QPointF top(r.center().x(), r.top() + w * 0.36);
    path.moveTo(r.center().x(), r.bottom());
    // Angles run counter-clockwise from three o'clock, so this goes clockwise over the top from
    // the lower left (215°) to the lower right (-35°). arcTo() first draws the line from the tip
    // to the arc's start, and closing the path draws the other side.
    path.arcTo(QRectF(r.left() + w * 0.16, r.top(), w * 0.68, w * 0.68), 215, -250);
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(top, w * 0.12, w * 0.12);
    return path.subtracted(hole);
}

QPainterPath starPath(const QRectF& r)
{
    QPainterPath path;
    const QPointF c = r.center();
    const double outer = r.width() / 2;
    const double inner = outer * 0.45;
    // Ten corners 36° apart alternate between the outer and inner radius. The first is at -90°,
    // straight up because y grows downwards. A 20-wide rectangle gives radii of 10 and 4.5.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? inner : outer;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void paintRatingStar(QPainter& painter, const QRectF& rect, bool filled, const QColor& line)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(line, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(filled ? QBrush(QColor(255, 196, 0)) : Qt::NoBrush);
    // The inset makes room for the outer half of the outline.
    painter.drawPath(starPath(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
}

// The shape of a photo without an image: a frame with a mountain and a sun.
void paintPhotoPlaceholder(QPainter& painter, const QRectF& area, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette.color(QPalette::Mid);
    fill.setAlpha(60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, 4, 4);
    const double side = std::min(area.width(), area.height()) * 0.4;
    // Centred in the area: 100×50 gives a side of 20 and a 20×16 symbol at (40, 17).
    const QRectF symbol(area.center().x() - side / 2, area.center().y() - side * 0.4, side, side * 0.8);
    QColor ink = palette.color(QPalette::Mid);
    painter.setPen(QPen(ink, std::max(1.0, side / 16)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(symbol, side / 10, side / 10);
    QPolygonF mountain;
    mountain << QPointF(symbol.left() + side * 0.1, symbol.bottom() - side * 0.1)
             << QPointF(symbol.left() + side * 0.4, symbol.top() + side * 0.35)
             << QPointF(symbol.left() + side * 0.6, symbol.top() + side * 0.55)
             << QPointF(symbol.left() + side * 0.72, symbol.top() + side * 0.45)
             << QPointF(symbol.right() - side * 0.1, symbol.bottom() - side * 0.1);
    painter.drawPolyline(mountain);
    painter.drawEllipse(QPointF(symbol.right() - side * 0.28, symbol.top() + side * 0.22), side * 0.07, side * 0.07);
    painter.restore();
}
