#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The five-pointed star of ratings (grid badges, the action menu's rating row), filling the rectangle's width.
QPainterPath starPath(const QRectF& rect);

// One rating star as the rating controls draw it: outlined in `line`, filled with the rating colour when `filled`.
void paintRatingStar(QPainter& painter, const QRectF& rect, bool filled, const QColor& line);
