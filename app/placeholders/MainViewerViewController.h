#pragma once

#include "app/base/ViewController.h"
#include "app/placeholders/PlaceholderTypes.h"

#include <QPointer>

class QAction;

// Placeholder of the main viewer: it keeps the shown collection and the selection it publishes, and offers the
// presentation group for the toolbar. Its actions arrive with the viewer's own issue, so until then their menu
// and toolbar items find no receiver and stay disabled.
class MainViewerViewController : public ViewController {
    Q_OBJECT
public:
    explicit MainViewerViewController(QObject* parent = nullptr);
    ~MainViewerViewController() override;

    AssetCollection* assetCollection() const { return m_assetCollection.get(); }
    // Afterwards assetCollection is the new collection (none for none).
    void showCollection(const PhotosCollectionRef& collection);
    void saveCollectionState();

    AssetList selectedAssets() const { return m_selectedAssets; }
    void setSelectedAssets(const AssetList& assets);

    // The toolbar items the window's toolbar takes from the viewer; none until the viewer makes them.
    QAction* toolbarSortMenuItem() const { return nullptr; }
    QAction* toolbarFilterMenuItem() const { return nullptr; }
    QAction* toolbarViewItemGroup();

signals:
    void selectedAssetsChanged();

protected:
    QWidget* loadView() override;

private:
    std::unique_ptr<AssetCollection> m_assetCollection;
    AssetList m_selectedAssets;
    QPointer<QAction> m_viewItemGroup;
};
