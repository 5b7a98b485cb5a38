#pragma once

#include <QPainterPath>
#include <QRectF>

// The five-pointed star of ratings (grid badges, the action menu's rating row), filling the rectangle's width.
QPainterPath starPath(const QRectF& rect);
