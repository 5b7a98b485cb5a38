/*
 * Holds one image and paints it centred in the widget. fittedRect() does the geometry, imageRect()
 * applies it to the current image and size, and paintEvent() maps the exposed part back to image
 * pixels.
 */
#include "ui/images/PhotoImageView.h"

#include <QPaintEvent>
#include <QPainter>

PhotoImageView::PhotoImageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PhotoImageView"));
}

void PhotoImageView::setImage(const QImage& image)
{
    // Clearing an empty view neither repaints nor emits imageChanged().
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    update();
    emit imageChanged();
}

void PhotoImageView::setScalesUp(bool scalesUp)
{
    m_scalesUp = scalesUp;
    update();
}

QRectF PhotoImageView::fittedRect(QSizeF imageSize, QRectF bounds, bool scalesUp)
{
    if (imageSize.isEmpty() || bounds.isEmpty())
        return {};
    QSizeF size = imageSize;
    // In 800×800 bounds a 4000×3000 image becomes 800×600 at (0, 100). A 100×50 one without
    // `scalesUp` keeps its size, at (350, 375).
    if (scalesUp || size.width() > bounds.width() || size.height() > bounds.height())
        size = imageSize.scaled(bounds.size(), Qt::KeepAspectRatio);
    const QPointF origin(bounds.x() + (bounds.width() - size.width()) / 2,
                         bounds.y() + (bounds.height() - size.height()) / 2);
    return QRectF(origin, size);
}

QRectF PhotoImageView::imageRect() const
{
    if (m_image.isNull())
        return {};
    // In logical units: 400 pixels at a device pixel ratio of 2 count as 200.
    return fittedRect(QSizeF(m_image.size()) / m_image.devicePixelRatio(), QRectF(rect()), m_scalesUp);
}

void PhotoImageView::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull())
        return;
    // Only the exposed part of the image is scaled: a magnified photo is much larger than what is on screen.
    const QRectF target = imageRect();
    const QRectF exposed = target.intersected(QRectF(event->rect()));
    if (exposed.isEmpty())
        return;
    // Image pixels per widget unit: 4000 pixels shown 800 wide give 5, so a strip 50 wide needs
    // 250 source pixels.
    const qreal scaleX = m_image.width() / target.width();
    const qreal scaleY = m_image.height() / target.height();
    const QRectF source((exposed.x() - target.x()) * scaleX, (exposed.y() - target.y()) * scaleY,
                        exposed.width() * scaleX, exposed.height() * scaleY);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(exposed, m_image, source);
}
