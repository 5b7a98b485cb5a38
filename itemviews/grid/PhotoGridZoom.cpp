/*
 * Funnels both kinds of zoom event into zoomBy, which keeps the layout's value within 0 to 1 and
 * then announces a user's zoom; an event that is not handled returns false and is not accepted
 * here.
 */
#include "itemviews/grid/PhotoGridZoom.h"

#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr double kWheelZoomStep = 0.05; // per notch of a Ctrl+wheel

} // namespace

PhotoGridZoom::PhotoGridZoom(PhotoGridCollectionView& view) : m_view(view) { }

void PhotoGridZoom::zoomBy(double delta)
{
    if (!m_view.gridLayout() || delta == 0)
        return;
    m_view.gridLayout()->setZoomValue(std::clamp(m_view.gridLayout()->zoomValue() + delta, 0.0, 1.0));
    // Sent even when clamping left the value unchanged.
    emit m_view.zoomChangedByUser();
}

bool PhotoGridZoom::wheel(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A standard notch is 120 units and gives 0.05; a finer step of 30 gives 0.0125.
        zoomBy(event->angleDelta().y() / 120.0 * kWheelZoomStep);
        event->accept();
        return true;
    }
    return false;
}

bool PhotoGridZoom::nativeGesture(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(gesture->value());
            event->accept();
            return true;
        }
    }
    return false;
}
