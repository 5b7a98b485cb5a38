/*
 * Shows one child widget zoomed and scrolled, described by an origin in document units and a
 * magnification. Scrolling, zooming, inset changes and resizing all end in setBounds, which
 * constrains the origin, places the child and, if either number changed, emits boundsChanged and
 * calls the magnification delegate. The document is as large as the viewport, so at magnification
 * 1 one unit is one view pixel and the child fills the view. Mouse, wheel and gesture handlers
 * turn input into calls to these setters or into the double action.
 */
#include "itemviews/detail/SingleScrollView.h"

#include "itemviews/detail/CenteringClipView.h"
#include "platform/actions/ActionRouter.h"
#include "platform/actions/Responder.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The timer starts on the first call, so only differences between two results mean anything.
qint64 steadyMilliseconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

// Window coordinates stay steady while a pan moves the child under the pointer; positions relative
// to the child would not.
QPointF windowPosition(const QMouseEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->scenePosition();
#else
    return event->windowPos();
#endif
}

} // namespace

SingleScrollView::SingleScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("SingleScrollView"));
    // Scrolling is by dragging, wheel and keys; scroll bars would take room from the photo and change the document
    // size they are meant to show.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
    viewport()->setAutoFillBackground(false);
    m_documentSize = QSizeF(viewport()->size());
}

SingleScrollView::~SingleScrollView() = default;

void SingleScrollView::setDocumentView(QWidget* view)
{
    // Has to come before the delete, or setting the current view again would destroy it. The
    // scroll view owns its document view and deletes it when it is replaced.
    if (m_documentView == view)
        return;
    delete m_documentView;
    m_documentView = view;
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    setBounds(m_origin, m_magnification);
}

Responder* SingleScrollView::doubleTarget() const
{
    if (m_doubleTarget && dynamic_cast<QObject*>(m_doubleTarget) && !m_doubleTargetObject)
        return nullptr;
    return m_doubleTarget;
}

void SingleScrollView::setDoubleTarget(Responder* target)
{
    m_doubleTarget = target;
    m_doubleTargetObject = dynamic_cast<QObject*>(target);
}

void SingleScrollView::setMinMagnification(qreal value)
{
    // Stored first, because setMagnification clamps against it.
    m_minMagnification = value;
    if (m_magnification < value)
        setMagnification(value);
}

void SingleScrollView::setMaxMagnification(qreal value)
{
    m_maxMagnification = value;
    if (m_magnification > value)
        setMagnification(value);
}

void SingleScrollView::setContentInsets(const QMarginsF& insets)
{
    m_contentInsets = insets;
    setBounds(m_origin, m_magnification);
}

QSizeF SingleScrollView::visibleSize() const
{
    const QSizeF viewportSize(viewport()->size());
    // A viewport of 800 x 600 at magnification 2 shows 400 x 300 document units.
    return viewportSize / m_magnification;
}

qreal SingleScrollView::pixelsPerUnit() const { return m_magnification * devicePixelRatioF(); }

QRectF SingleScrollView::documentVisibleRect() const
{
    if (!m_documentView)
        return clipBounds();
    // Below magnification 1 the clip area is larger than the document: at 0.5 an 800 x 600
    // viewport covers 1600 x 1200 units, of which at most 800 x 600 hold the photo.
    return clipBounds().intersected(QRectF(QPointF(0, 0), m_documentSize));
}

void SingleScrollView::setMagnification(qreal magnification)
{
    setMagnification(magnification, clipBounds().center());
}

void SingleScrollView::setMagnification(qreal magnification, QPointF centeredAtPoint)
{
    // std::clamp requires that the minimum is not above the maximum, so the two limits have to be
    // kept in order.
    const qreal clamped = std::clamp(magnification, m_minMagnification, m_maxMagnification);
    // The point keeps its place in the view: its offset from the origin, in view pixels, stays the same.
    const QPointF offsetInView = (centeredAtPoint - m_origin) * m_magnification;
    // From origin (0, 0) at 1, zooming to 2 around (400, 300) gives the origin (200, 150), and the
    // point is still drawn at (400, 300). setBounds may then shift the origin to respect its
    // constraints.
    setBounds(centeredAtPoint - offsetInView / clamped, clamped);
}

void SingleScrollView::scrollToPoint(QPointF origin) { setBounds(origin, m_magnification); }

void SingleScrollView::setBounds(QPointF origin, qreal magnification)
{
    CenteringClipView::Geometry geometry;
    if (m_documentView)
        geometry.documentFrame = QRectF(QPointF(0, 0), m_documentSize);
    geometry.currentBoundsWidth = clipBounds().width();
    geometry.contentInsets = m_contentInsets;
    geometry.flipped = true;
    geometry.pixelsPerUnit = magnification * devicePixelRatioF();
    const QSizeF visible = QSizeF(viewport()->size()) / magnification;
    const QRectF bounds = CenteringClipView::constrainBoundsRect(QRectF(origin, visible), geometry);
    // Compared before the members are overwritten, and against the constrained origin, so
    // scrolling further at an edge counts as no change.
    const bool changed = bounds.topLeft() != m_origin || magnification != m_magnification;
    m_origin = bounds.topLeft();
    m_magnification = magnification;
    // Runs even when nothing changed, because the document size may be new while origin and
    // magnification are the same.
    layoutDocumentView();
    if (!changed)
        return;
    emit boundsChanged();
    // Called last, so the delegate reads the new state. If it sets the same bounds again, the call
    // ends at the test above instead of looping.
    if (m_magnificationDelegate)
        m_magnificationDelegate->syncScrollViews(this);
}

void SingleScrollView::layoutDocumentView()
{
    if (!m_documentView)
        return;
    const qreal m = m_magnification;
    // A negative origin moves the child inwards: at 0.5 in an 800 x 600 viewport, origin (-400,
    // -300) puts a 400 x 300 child at (200, 150), which is centred.
    const QPointF topLeft = -m_origin * m;
    const QRect frame(QPoint(int(std::lround(topLeft.x())), int(std::lround(topLeft.y()))),
                      QSize(int(std::lround(m_documentSize.width() * m)), int(std::lround(m_documentSize.height() * m))));
    if (m_documentView->geometry() != frame)
        m_documentView->setGeometry(frame);
}

void SingleScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSizeF size(viewport()->size());
    const bool documentChanged = size != m_documentSize;
    // Updated before setBounds, which constrains against it. A resize may leave origin and
    // magnification as they were and so emit no boundsChanged; documentSizeChanged covers that
    // case.
    m_documentSize = size;
    setBounds(m_origin, m_magnification);
    layoutDocumentView();
    if (documentChanged)
        emit documentSizeChanged();
}

// The scroll bars carry no position here; m_origin does, so their movement has nothing to move.
void SingleScrollView::scrollContentsBy(int, int) { }

// A replacement clock has to count in milliseconds, as its differences are compared with
// kPanLookAheadMs.
qint64 SingleScrollView::now() const { return m_clock ? m_clock() : steadyMilliseconds(); }

bool SingleScrollView::viewportEvent(QEvent* event)
{
    // Gestures that reach the viewport are handed to event(), so one handler serves both widgets.
    if (event->type() == QEvent::NativeGesture)
        return this->event(event);
    return QAbstractScrollArea::viewportEvent(event);
}

bool SingleScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
            const QPointF position = viewport()->mapFromGlobal(gesture->globalPosition());
#else
            const QPointF position = viewport()->mapFromGlobal(gesture->globalPos());
#endif
            magnify(gesture->value(), position);
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool SingleScrollView::magnify(qreal delta, QPointF viewportPosition)
{
    // Tested before m_allowsMagnification, so pinching back works even where zooming is turned
    // off.
    if (!m_doubleAction.isEmpty() && m_magnification < kPinchBackMagnification && delta < 0) {
        sendDoubleAction();
        return true;
    }
    if (!m_allowsMagnification)
        return false;
    // The delta is relative: 0.1 takes 2.0 to 2.2. The position is converted to document units so
    // that the point under the fingers stays in place.
    setMagnification(m_magnification * (1.0 + delta), m_origin + viewportPosition / m_magnification);
    return true;
}

void SingleScrollView::mousePressEvent(QMouseEvent* event)
{
    m_pendingPress.reset();
    if (event->button() != Qt::LeftButton || !window()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Whether this press pans is known only once the next drag, move or release arrives.
    m_pendingPress = windowPosition(event);
    m_pendingPressTime = now();
    event->accept();
}

void SingleScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pendingPress && (event->buttons() & Qt::LeftButton)) {
        const QPointF press = *m_pendingPress;
        const bool inTime = now() - m_pendingPressTime <= kPanLookAheadMs;
        // The press is used up by the first move, in time or not, so a press held too long does
        // not turn into a pan later.
        m_pendingPress.reset();
        if (inTime) {
            m_mouseDragStart = press;
            m_documentOriginDragStart = documentVisibleRect().topLeft();
            m_isMouseDown = true;
        }
    }
    if (!m_isMouseDown || !m_mouseDragStart || !m_documentOriginDragStart) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPointF location = windowPosition(event);
    const qreal m = m_magnification;
    // Computed from the start of the drag rather than from the last move, so rounding does not add
    // up. At magnification 2, dragging 100 pixels left moves the origin 50 units right.
    scrollToPoint(QPointF(m_documentOriginDragStart->x() + (m_mouseDragStart->x() - location.x()) / m,
                          m_documentOriginDragStart->y() + (m_mouseDragStart->y() - location.y()) / m));
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void SingleScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pendingPress.reset();
    if (m_isMouseDown) {
        m_isMouseDown = false;
        viewport()->setCursor(Qt::ArrowCursor);
    }
    // Read and cleared before the action is sent, so one double click sends it once.
    const int clicks = m_clickCount;
    m_clickCount = 0;
    if (clicks > 1 && !m_doubleAction.isEmpty()) {
        sendDoubleAction();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void SingleScrollView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The release that follows ends the double click.
    m_clickCount = 2;
    event->accept();
}

void SingleScrollView::wheelEvent(QWheelEvent* event)
{
    // Pixel deltas are preferred where the device supplies them; otherwise a notch of 120 gives
    // 120 / 8 * 2 = 30.
    QPointF delta = event->pixelDelta();
    if (delta.isNull())
        delta = QPointF(event->angleDelta()) / 8.0 * 2.0; // a notch of 15 degrees scrolls 30 points
    if (delta.isNull()) {
        event->ignore();
        return;
    }
    // Divided by the magnification so the photo moves equally far on screen at each zoom: 30
    // pixels are 10 units at 3.
    scrollToPoint(m_origin - delta / m_magnification);
    event->accept();
}

void SingleScrollView::keyPressEvent(QKeyEvent* event)
{
    // Keys go on to the window, whose key-down chain and menus own them.
    event->ignore();
}

void SingleScrollView::sendDoubleAction()
{
    ActionRouter::shared().sendAction(m_doubleAction, doubleTarget(), this, this);
}
