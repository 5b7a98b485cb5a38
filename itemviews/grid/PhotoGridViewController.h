#pragma once

#include "itemviews/MasterViewController.h"
#include "ui/presentation/HeaderViewController.h"

#include "library/IndexSet.h"
#include "library/LibraryTypes.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class AssetCollection;
class AssetCollectionItemModel;
class PhotoGridCollectionView;
class PhotoGridCollectionViewLayout;
class PhotoGridThumbnails;
class QKeyEvent;
class UndoManager;

// The "Grid" presentation: the photos of the viewer's collection as a zoomable grid of thumbnails. It keeps the
// selections equal (the collection's, the one that counts; the grid's; the viewer's selected photos), each copy
// made only when the two differ so they never ping-pong. It follows the collection's changes through the item
// model (in place, or reloaded when the change cannot be followed step by step), remembers a scroll position per
// album while the program runs, owns the zoom value (stored in the defaults, shown by the header's slider),
// turns clicks on a cell's favourite button and rating stars into undoable library edits, and reorders an album's
// photos by drag and drop. Main thread only.
class PhotoGridViewController : public MasterViewController, public HeaderViewDelegate {
    Q_OBJECT
public:
    explicit PhotoGridViewController(QObject* parent = nullptr);
    ~PhotoGridViewController() override;

    PhotoGridCollectionView* collectionView();
    PhotoGridCollectionViewLayout* collectionViewLayout() const { return m_layout; }
    AssetCollectionItemModel* itemModel() const { return m_model; }
    PhotoGridThumbnails* thumbnails() const { return m_thumbnails; }

    double gridZoomValue() const { return m_gridZoomValue; }
    // Stores the value in the defaults and tells the header; the thumbnails are asked again at the new size.
    void setGridZoomValue(double value);
    void zoomIn();
    void zoomOut();

    // The viewer's stand-ins, and the header's: its slider shows the zoom value.
    struct Hooks : MasterViewController::Hooks {
        std::function<void(double)> showZoomValue;
    };
    void setHooks(Hooks hooks);

    // The selection directions; each copies only when the two sides differ.
    void pushGridSelectionToAssetCollection();
    void pushSelectionToCollectionView();
    void scrollSelectionToVisible();
    // Reaction to the header's slider.
    void headerDidChangeZoom(double value);
    void headerViewControllerDidChangeZoom(HeaderViewController* header) override;

    bool validateMenuItem(QAction* item) override;

protected:
    // Shows the new collection (or none); the old one was left by the base.
    void assetCollectionDidChange() override;
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* contentWidget() const override;
    QPointF currentScrollPosition() const override;

private:
    void attachAssetCollection();
    void detachAssetCollection();
    void collectionSelectionChanged() override;
    void collectionContentChanged(bool incremental);
    void publishSelectedAssets();
    // Tells the viewer now, not a turn later: a menu about to open is validated for the photos it acts on.
    void publishSelectedAssetsNow();
    void restoreScrollPosition(const std::optional<QString>& key);
    void toggleFavorite(int row);
    void reorder(const std::set<int>& rows, int dropIndex);
    // A drag from the grid holds back the selection push until it ends.
    void dragStarted();
    void dragEnded();
    void appeared();
    void disappeared();
    HeaderViewController* header() const;

    QPointer<PhotoGridCollectionView> m_collectionView;
    PhotoGridCollectionViewLayout* m_layout;
    AssetCollectionItemModel* m_model;
    PhotoGridThumbnails* m_thumbnails;
    std::function<void(double)> m_showZoomValue;
    std::optional<QString> m_imageCachePersistentIdentifier;
    double m_gridZoomValue = 0.25;
    bool m_pushingToView = false;
    bool m_didAppearOnce = false;
    QTimer m_delayedPush;
    QTimer m_publishTimer;
};
