/*
 * Hands enter, leave and move events to the base class first and then to the delegate, if one is
 * set.
 */
#include "ui/controls/TrackingView.h"

#include <QMouseEvent>

TrackingView::TrackingView(QWidget* parent)
    : BackgroundView(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and plain hovering would not
    // reach the delegate.
    setMouseTracking(true);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void TrackingView::enterEvent(QEnterEvent* event)
#else
void TrackingView::enterEvent(QEvent* event)
#endif
{
    BackgroundView::enterEvent(event);
    if (m_delegate)
        m_delegate->mouseEnteredWithTrackingView(this, event);
}

void TrackingView::leaveEvent(QEvent* event)
{
    BackgroundView::leaveEvent(event);
    if (m_delegate)
        m_delegate->mouseExitedWithTrackingView(this, event);
}

void TrackingView::mouseMoveEvent(QMouseEvent* event)
{
    BackgroundView::mouseMoveEvent(event);
    if (m_delegate)
        m_delegate->mouseMovedWithTrackingView(this, event);
}
