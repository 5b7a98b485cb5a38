/*
 * Offers every key press that reaches the window to the registered handlers in turn, and falls
 * back to baseKeyDown when none of them consumes it. Each list entry pairs a QPointer, which tells
 * whether the handler still lives, with the raw interface pointer used for the call. Undo and redo
 * go to the window's own UndoManager, which also supplies the titles and enabled state of their
 * menu items.
 */
#include "ui/window/MainWindow.h"

#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "ui/window/KeyDownHandler.h"

#include <QAction>
#include <QKeyEvent>

MainWindow::MainWindow(QWidget* parent)
    : ParentWindow(parent)
    , m_undoManager(new UndoManager(this))
{
    addActionHandler("undo:", [this](QObject*) { m_undoManager->undo(); });
    addActionHandler("redo:", [this](QObject*) { m_undoManager->redo(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::addKeyDownHandler(KeyDownHandler* handler)
{
    // A cross-cast from the interface to the adopter's QObject side, which QPointer needs. Where
    // Q_ASSERT is compiled out, a handler that is no QObject is ignored.
    auto* object = dynamic_cast<QObject*>(handler);
    Q_ASSERT(object);
    if (!object)
        return;
    m_keyDownHandlers.append({object, handler});
}

void MainWindow::removeKeyDownHandler(KeyDownHandler* handler)
{
    QList<WeakKeyDownHandler> kept;
    for (const WeakKeyDownHandler& box : std::as_const(m_keyDownHandlers)) {
        if (box.object && box.handler != handler)
            kept.append(box);
    }
    m_keyDownHandlers = kept;
}

MainWindow* MainWindow::of(const QWidget* widget)
{
    // window() gives the nearest top-level window, so a widget inside a separate dialog yields
    // null even when that dialog's parent is a MainWindow.
    return widget ? qobject_cast<MainWindow*>(widget->window()) : nullptr;
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    QList<WeakKeyDownHandler> kept;
    // A copy, so a handler may add or remove handlers while it runs.
    const QList<WeakKeyDownHandler> boxes = m_keyDownHandlers;
    for (const WeakKeyDownHandler& box : boxes) {
        if (!box.object)
            continue;
        kept.append(box);
        if (box.handler->handleKeyDown(event)) {
            event->accept();
            return; // consumed: dead entries stay until a key falls through
        }
    }
    m_keyDownHandlers = kept;
    baseKeyDown(event);
}

void MainWindow::baseKeyDown(QKeyEvent* event)
{
    ParentWindow::keyPressEvent(event);
}

bool MainWindow::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    if (action == "undo:") {
        item->setText(m_undoManager->undoMenuItemTitle());
        return m_undoManager->canUndo();
    }
    if (action == "redo:") {
        item->setText(m_undoManager->redoMenuItemTitle());
        return m_undoManager->canRedo();
    }
    return Responder::validateMenuItem(item);
}
