#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QPalette;

// The favourite heart and the location pin of the item views' badges, filling the rectangle.
QPainterPath heartPath(const QRectF& rect);
QPainterPath pinPath(const QRectF& rect);

// The five-pointed star of ratings (grid badges, the action menu's rating row), filling the rectangle's width.
QPainterPath starPath(const QRectF& rect);

// One rating star as the rating controls draw it: outlined in `line`, filled with the rating colour when `filled`.
void paintRatingStar(QPainter& painter, const QRectF& rect, bool filled, const QColor& line);

// The shape of a photo without an image (its original is missing or unreadable), filling the area.
void paintPhotoPlaceholder(QPainter& painter, const QRectF& area, const QPalette& palette);
