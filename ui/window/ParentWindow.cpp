/*
 * Keeps two weak lists: the child windows that follow this window when it moves, and the
 * controllers whose windows close on a left click into it. Clicks are caught by an
 * application-wide event filter, installed for the lifetime of the window, which looks at each
 * press without consuming it. Closing a controller's window hides it and takes it off the child
 * list, but leaves the controller registered for the next time.
 */
#include "ui/window/ParentWindow.h"

#include "ui/window/ChildWindowController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QMoveEvent>

ParentWindow::ParentWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // Clicks land on the window's descendants, so they are seen on their way there.
    qApp->installEventFilter(this);
}

ParentWindow::~ParentWindow()
{
    qApp->removeEventFilter(this);
}

void ParentWindow::addChildWindow(QWidget* child)
{
    if (!child || child == this)
        return;
    m_childWindows.removeAll(nullptr);
    // setParent hides the widget, so a newly carried child has to be shown after this call. A
    // child that already has this parent keeps its flags and visibility.
    if (!m_childWindows.contains(child)) {
        // A window keeps its own kind; a plain widget becomes a tool window of this one.
        if (child->parentWidget() != this)
            child->setParent(this, child->isWindow() ? child->windowFlags() : (child->windowFlags() | Qt::Tool));
        m_childWindows.append(child);
    }
    child->raise();
}

void ParentWindow::removeChildWindow(QWidget* child)
{
    // Just the list entry goes. The Qt parent stays, so the child is still deleted together with
    // this window.
    m_childWindows.removeAll(child);
    m_childWindows.removeAll(nullptr);
}

QList<QWidget*> ParentWindow::childWindows() const
{
    QList<QWidget*> children;
    for (const QPointer<QWidget>& child : m_childWindows) {
        if (child)
            children.append(child);
    }
    return children;
}

void ParentWindow::addChildWindowController(ChildWindowController* controller)
{
    auto* object = dynamic_cast<QObject*>(controller);
    Q_ASSERT(object);
    if (!object)
        return;
    m_childWindowControllers.append({object, controller});
}

void ParentWindow::removeChildWindowController(ChildWindowController* controller)
{
    m_childWindowControllers.erase(std::remove_if(m_childWindowControllers.begin(), m_childWindowControllers.end(),
                                                  [controller](const WeakController& entry) {
                                                      return !entry.object || entry.controller == controller;
                                                  }),
                                   m_childWindowControllers.end());
}

bool ParentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events of every object in the application, so isWidgetType has to come
    // before the cast to QWidget. A child window is its own window(), so clicks into it do not
    // match. A press that a widget ignores is sent on to its parent and passes here again, so one
    // click can close more than once.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && static_cast<QWidget*>(watched)->window() == this)
        closeChildWindowControllers();
    return QMainWindow::eventFilter(watched, event);
}

void ParentWindow::closeChildWindowControllers()
{
    // Works on a copy, because ending the editing may change the registered list. The QPointer is
    // tested at each turn, so a controller deleted by an earlier one is skipped.
    const QList<WeakController> controllers = m_childWindowControllers;
    for (const WeakController& entry : controllers) {
        if (!entry.object)
            continue;
        entry.controller->endSearchFieldEditing();
        if (QWidget* window = entry.controller->childWindow()) {
            removeChildWindow(window);
            window->hide();
        }
    }
}

void ParentWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Children are windows with screen positions, so they shift by the same delta: a move from
    // (40, 40) to (60, 50) adds (20, 10) to each.
    const QPoint delta = event->pos() - event->oldPos();
    if (delta.isNull())
        return;
    for (QWidget* child : childWindows())
        child->move(child->pos() + delta);
}
