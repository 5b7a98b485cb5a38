/*
 * Paints a button in layers, a rounded background, a rim on the same path and the style's own
 * label on top, with the padding rounded alike for the size hint and the label's rectangle.
 */
#include "ui/controls/OverlayButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

OverlayButton::OverlayButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

QRect OverlayButton::contentRect() const
{
    const int inset = int(std::round(m_padding));
    return rect().adjusted(inset, inset, -inset, -inset);
}

QSize OverlayButton::sizeHint() const
{
    const int inset = int(std::round(m_padding));
    const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
    const QSize symbol = icon().isNull() ? QSize(0, 0) : iconSize();
    // The gap counts only when there is both an icon and a text: a label 40 wide, an icon 16 wide
    // and padding 7 give 40 + 16 + 4 + 14 = 74.
    const int gap = symbol.width() > 0 && !text().isEmpty() ? 4 : 0;
    return {label.width() + symbol.width() + gap + 2 * inset, std::max(label.height(), symbol.height()) + 2 * inset};
}

void OverlayButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    // Half a pixel in on each side, the one-pixel rim falls on whole pixels and isn't cut off at
    // the widget's edge.
    background.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    painter.fillPath(background, currentBackgroundColor());
    // A dark rim, so that the light button stands out over a light letterbox as well as over a photo.
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1.0));
    painter.drawPath(background);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = contentRect();
    option.palette.setColor(QPalette::ButtonText, QColor(30, 30, 30));
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
