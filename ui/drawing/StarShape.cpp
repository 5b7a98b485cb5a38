#include "ui/drawing/StarShape.h"

#include <QPainter>

#include <cmath>

QPainterPath starPath(const QRectF& r)
{
    QPainterPath path;
    const QPointF c = r.center();
    const double outer = r.width() / 2;
    const double inner = outer * 0.45;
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
    painter.drawPath(starPath(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
}
