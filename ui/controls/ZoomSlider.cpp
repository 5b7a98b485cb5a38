/*
 * Paints the slider in layers: the whole track, the filled level over it, then the style's handle
 * on top. The track is placed by the style's groove, and the level starts at the track's left
 * edge. Both colours are the palette's window text at different opacities, so they follow the
 * theme.
 */
#include "ui/controls/ZoomSlider.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

ZoomSlider::ZoomSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
}

QRectF ZoomSlider::trackRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRectF groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // Centres the bar in the groove: for a groove 15 high at top 2, the bar starts at 2 + (15 - 3)
    // * 0.5 = 8.
    return {groove.left(), groove.top() + (groove.height() - barHeight) * 0.5, groove.width(), barHeight};
}

QRectF ZoomSlider::levelRect() const
{
    const QRectF track = trackRect();
    // A slider whose range is empty shows no level.
    const qreal fraction = maximum() == minimum() ? 0.0 : qreal(value() - minimum()) / qreal(maximum() - minimum());
    return {track.left(), track.top(), (width() - 8) * fraction, barHeight};
}

QColor ZoomSlider::trackColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.10);
    return color;
}

QColor ZoomSlider::levelColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.26);
    return color;
}

void ZoomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(trackRect(), barRadius, barRadius);
    painter.fillPath(track, trackColor(palette()));
    const QRectF level = levelRect();
    if (level.width() > 0) {
        QPainterPath filled;
        filled.addRoundedRect(level, barRadius, barRadius);
        painter.fillPath(filled, levelColor(palette()));
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Limits the style to the handle; with the groove included, it would be drawn over the bar
    // painted above.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
