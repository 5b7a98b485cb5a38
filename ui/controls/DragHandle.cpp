/*
 * Turns mouse movement into steps for dragBy, which shifts the boundary between the first two
 * panes of the nearest enclosing splitter.
 */
#include "ui/controls/DragHandle.h"

#include <QMouseEvent>
#include <QSplitter>

#include <algorithm>

namespace {

// Screen coordinates are needed because the handle may move with the pane during a drag, which
// would distort positions relative to itself.
int globalY(const QMouseEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return int(event->globalPosition().y());
#else
    return event->globalPos().y();
#endif
}

} // namespace

DragHandle::DragHandle(QWidget* parent)
    : QWidget(parent)
{
    // The resize cursor shows while the mouse is over the handle.
    setCursor(Qt::SizeVerCursor);
}

void DragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_previousY = globalY(event);
    event->accept();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const int y = globalY(event);
    // Screen y grows downwards; the rule's dy grows upwards.
    dragBy(m_previousY - y);
    // Each step is measured from the last event, not from the press.
    m_previousY = y;
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
}

void DragHandle::dragBy(int dy)
{
    QWidget* view = m_delegate ? m_delegate->view() : nullptr;
    if (!view || !view->parentWidget())
        return;
    QSplitter* splitter = nullptr;
    // Climbs from the view's parent until it meets a splitter.
    for (QWidget* ancestor = view->parentWidget(); ancestor && !splitter; ancestor = ancestor->parentWidget())
        splitter = qobject_cast<QSplitter*>(ancestor);
    if (!splitter || splitter->count() < 2)
        return;
    QList<int> sizes = splitter->sizes();
    const int top = view->mapTo(splitter, QPoint(0, 0)).y();
    const int total = sizes[0] + sizes[1];
    // With top 0, height 200, a total of 500 and dy 30, the divider lands at 170 and the second
    // pane gets 330. Clamping keeps both sizes from going negative.
    const int divider = std::clamp(top + view->height() - dy, 0, total);
    sizes[1] = total - divider;
    sizes[0] = divider;
    splitter->setSizes(sizes);
}
