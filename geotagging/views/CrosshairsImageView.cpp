/*
 * Shows a fixed 32 by 32 crosshairs picture that takes neither mouse events nor focus and starts
 * hidden, so its owner decides when and where it appears.
 */
#include "geotagging/views/CrosshairsImageView.h"

#include <QIcon>

CrosshairsImageView::CrosshairsImageView(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("centeredCrosshairs"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setPixmap(QPixmap::fromImage(crosshairsImage()));
    setFixedSize(32, 32);
    hide();
}

QImage CrosshairsImageView::crosshairsImage()
{
    const QIcon icon(QStringLiteral(":/icons/crosshairs.svg"));
    return icon.isNull() ? QImage() : icon.pixmap(32, 32).toImage();
}
