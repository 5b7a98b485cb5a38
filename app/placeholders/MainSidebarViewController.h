#pragma once

#include "app/base/ViewController.h"
#include "platform/photos/PHAssetCollection.h"

#include <functional>

#include <QPointer>

// Placeholder of the library sidebar: an empty pane until the sidebar's issue replaces it. It chooses the whole
// library once its view is loaded, so that the viewer has photos to show.
class MainSidebarViewController : public ViewController {
    Q_OBJECT
public:
    explicit MainSidebarViewController(QObject* parent = nullptr);

    // The main window controller, held weakly; the sidebar hands it the chosen collection.
    QObject* windowController() const { return m_windowController; }
    void setWindowController(QObject* controller) { m_windowController = controller; }
    void setCollectionChosenHandler(std::function<void(const PHAssetCollectionPtr&)> handler)
    {
        m_collectionChosen = std::move(handler);
    }

protected:
    QWidget* loadView() override;

private:
    QPointer<QObject> m_windowController;
    std::function<void(const PHAssetCollectionPtr&)> m_collectionChosen;
};
