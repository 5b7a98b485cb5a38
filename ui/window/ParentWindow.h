#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

class ChildWindowController;

// A window that carries child windows (they stay above it and move with it) and closes the windows of its registered
// child window controllers when the user clicks into it.
class ParentWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ParentWindow(QWidget* parent = nullptr);
    ~ParentWindow() override;

    // The child is shown above this window; it becomes a tool window of this one.
    void addChildWindow(QWidget* child);
    void removeChildWindow(QWidget* child);
    QList<QWidget*> childWindows() const;

    // Held weakly; the controller must be a QObject.
    void addChildWindowController(ChildWindowController* controller);
    void removeChildWindowController(ChildWindowController* controller);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void closeChildWindowControllers();

    struct WeakController {
        QPointer<QObject> object;
        ChildWindowController* controller;
    };
    QList<WeakController> m_childWindowControllers;
    QList<QPointer<QWidget>> m_childWindows;
};
