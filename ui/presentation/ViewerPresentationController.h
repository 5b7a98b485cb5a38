#pragma once

#include "ui/base/ViewController.h"
#include "ui/presentation/AssetCollectionViewer.h"
#include "ui/presentation/ViewerPresentationHost.h"

#include <QPointer>

#include <functional>

// One of the viewer's four presentations of its collection (grid, list, single photo, compare), kept in the
// viewer's tabs. The viewer tells it who it belongs to (as its host) and hands it each collection; it publishes what
// the user selects through the host's setSelectedAssets.
class ViewerPresentationController : public ViewController, public AssetCollectionViewer {
    Q_OBJECT
public:
    explicit ViewerPresentationController(QObject* parent = nullptr);
    ~ViewerPresentationController() override;

    // Held weakly: none until the viewer assigns itself, none again when it is gone. The host must be a QObject.
    ViewerPresentationHost* presentationHost() const;
    virtual void setPresentationHost(ViewerPresentationHost* host);

    // Stores the collection between assetCollectionWillChange and assetCollectionDidChange; presentations override
    // those two to leave and join the collections' observers.
    AssetCollectionPtr assetCollection() const override { return m_assetCollection; }
    void setAssetCollection(const AssetCollectionPtr& collection) override;

protected:
    virtual void assetCollectionWillChange() { }
    virtual void assetCollectionDidChange() { }

private:
    QPointer<QObject> m_host; // the host as a QObject, so that a gone viewer reads as none
    ViewerPresentationHost* m_hostPointer = nullptr;
    AssetCollectionPtr m_assetCollection;
};

// The four presentations, numbered as the toolbar's view-mode group and the Presentation menu number them.
enum class ViewerPresentation { Grid = 0, List = 1, Single = 2, Compare = 3 };

// Makes the presentation the viewer puts in a tab. The application registers the real presentations (and the
// stand-ins of those not built yet); without a maker the viewer uses a plain presentation that only holds the
// collection.
using ViewerPresentationMaker = std::function<ViewerPresentationController*()>;
void setViewerPresentationMaker(ViewerPresentation presentation, ViewerPresentationMaker maker);
ViewerPresentationController* makeViewerPresentation(ViewerPresentation presentation);
