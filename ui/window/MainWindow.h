#pragma once

#include "platform/actions/Responder.h"
#include "ui/window/ParentWindow.h"

#include <QList>
#include <QPointer>

class KeyDownHandler;
class UndoManager;

// The application's main window. Key presses that no widget took arrive here last and are offered to the registered
// key-down handlers in registration order before the normal handling. The window owns the undo manager of
// everything shown in it and answers Undo and Redo.
class MainWindow : public ParentWindow, public Responder {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Held weakly (the handler must be a QObject). No duplicate check: a handler added twice is asked twice.
    void addKeyDownHandler(KeyDownHandler* handler);
    // Drops every entry of that handler and every entry whose handler is gone.
    void removeKeyDownHandler(KeyDownHandler* handler);
    int keyDownHandlerEntryCount() const { return static_cast<int>(m_keyDownHandlers.size()); }

    UndoManager* undoManager() const { return m_undoManager; }
    // The main window that holds a widget, or none.
    static MainWindow* of(const QWidget* widget);

    bool validateMenuItem(QAction* item) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The normal handling of a key nobody consumed.
    virtual void baseKeyDown(QKeyEvent* event);

private:
    struct WeakKeyDownHandler {
        QPointer<QObject> object;
        KeyDownHandler* handler;
    };
    QList<WeakKeyDownHandler> m_keyDownHandlers;
    UndoManager* m_undoManager;
};
