/*
 * Wraps the content in a popup frame and places it in global coordinates beside or below the
 * anchor, flipping to the opposite side when it would cross the screen's edge and then clamping it
 * to the available area.
 */
#include "ui/controls/Popover.h"

#include <QScreen>
#include <QVBoxLayout>

Popover::Popover(QWidget* content, QWidget* anchor, Edge edge)
    : QFrame(anchor, Qt::Popup)
{
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    // The content must not keep the keys: Escape reaches the popover whatever the content is.
    content->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(content);
    // Sized before placing, since the position is worked out from width() and height().
    adjustSize();
    const QRect bounds(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    QPoint at;
    if (edge == Edge::Right) {
        at = QPoint(bounds.right() + 4, bounds.center().y() - height() / 2);
        if (screen && at.x() + width() > available.right())
            at.setX(bounds.left() - 4 - width());
    } else {
        at = QPoint(bounds.left(), bounds.bottom() + 4);
        if (screen && at.y() + height() > available.bottom())
            at.setY(bounds.top() - 4 - height());
    }
    if (screen) {
        // The inner qMax keeps the upper limit from falling below the lower one; a popover wider
        // than the screen is put at its left edge.
        at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() - width())));
        at.setY(qBound(available.top(), at.y(), qMax(available.top(), available.bottom() - height())));
    }
    move(at);
}
