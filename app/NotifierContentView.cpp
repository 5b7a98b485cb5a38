/*
 * Paints the notice background as an antialiased, partly transparent rounded shape that follows
 * the widget's current size.
 */
#include "app/NotifierContentView.h"

#include <QPainter>
#include <QPainterPath>

NotifierContentView::NotifierContentView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void NotifierContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A height of 60 gives a radius of 30, so both ends of a wider widget are half circles.
    capsule.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    painter.fillPath(capsule, QColor(30, 30, 30, 215));
}
