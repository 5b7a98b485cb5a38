#pragma once

#include "app/base/ViewController.h"

#include <QPointer>

// Placeholder of the library sidebar: an empty pane until the sidebar's issue replaces it.
class MainSidebarViewController : public ViewController {
    Q_OBJECT
public:
    explicit MainSidebarViewController(QObject* parent = nullptr);

    // The main window controller, held weakly; the sidebar hands it the chosen collection.
    QObject* windowController() const { return m_windowController; }
    void setWindowController(QObject* controller) { m_windowController = controller; }

protected:
    QWidget* loadView() override;

private:
    QPointer<QObject> m_windowController;
};
