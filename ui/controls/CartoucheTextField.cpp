/*
 * Draws a rounded pill and lets QLabel put the text on top. Changing the selection updates the
 * font and asks for a repaint; the border colour is worked out afresh from the palette at each
 * paint.
 */
#include "ui/controls/CartoucheTextField.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

CartoucheTextField::CartoucheTextField(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
    selectedDidChange();
}

void CartoucheTextField::setSelected(bool selected)
{
    m_selected = selected;
    selectedDidChange();
}

bool CartoucheTextField::isDarkAppearance() const
{
    // Lightness runs from 0 to 255, so this splits it in the middle.
    return palette().color(QPalette::Window).lightness() < 128;
}

QColor CartoucheTextField::borderColor() const
{
    if (m_selected)
        return isDarkAppearance() ? QColor(Qt::white) : palette().color(QPalette::Highlight);
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlphaF(0.1);
    return separator;
}

void CartoucheTextField::selectedDidChange()
{
    QFont bold = font();
    bold.setBold(m_selected);
    setFont(bold);
    update();
}

QSize CartoucheTextField::sizeHint() const
{
    return QLabel::sizeHint() + QSize(4, 4);
}

void CartoucheTextField::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

void CartoucheTextField::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLabel opens its own on the same widget; two
        // cannot be active at once.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards keeps the one-pixel border inside the widget: 40 by 20 gives a 39
        // by 19 pill with radius 9.5.
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.fillPath(path, backgroundColor());
        painter.setPen(QPen(borderColor(), borderWidth()));
        painter.drawPath(path);
    }
    QLabel::paintEvent(event);
}
