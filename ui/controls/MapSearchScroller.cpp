/*
 * Paints a scroll bar as a translucent rounded knob alone, taking the knob's place from the style
 * and skipping the base painting, so no groove or arrows appear.
 */
#include "ui/controls/MapSearchScroller.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

MapSearchScroller::MapSearchScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void MapSearchScroller::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Two pixels are trimmed from each side, so a slider 4 pixels wide or less leaves an empty
    // rectangle and nothing is drawn.
    const QRectF knob = QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this))
                            .adjusted(2, 2, -2, -2);
    if (knob.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal radius = std::min(knob.width(), knob.height()) / 2;
    path.addRoundedRect(knob, radius, radius);
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(0.45);
    painter.fillPath(path, color);
}
