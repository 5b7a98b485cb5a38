#pragma once

#include "itemviews/MasterViewController.h"
#include "ui/presentation/ActionSelectionProvider.h"

#include "library/AssetKeywordObserver.h"
#include "library/LibraryTypes.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <set>

class AssetCollectionItemModel;
class PhotoListTableView;
class PhotoListThumbnails;
class QKeyEvent;
class UndoManager;

// The "List" presentation: one row per photo of the viewer's collection, in the collection's order, with the
// thumbnail, title, date, favourite and rating, keywords, place names and a location badge. It keeps the
// selections equal (the collection's, which counts; the table's; the viewer's selected photos), each copied only
// when the two differ and never while the rows themselves are being updated. It follows the collection's changes
// through the shared item model, watches the keywords of the photos on screen only (the set follows scrolling,
// resizing and changes, each photo let go exactly as it was taken), remembers a scroll position per album while
// the program runs, turns clicks on the heart and stars into undoable edits, names the right-clicked row for the
// viewer's commands, and reorders an album by dropping its rows above a row. Main thread only.
class PhotoListViewController : public MasterViewController,
                                public AssetKeywordObserver,
                                public ActionSelectionProvider {
    Q_OBJECT
public:
    explicit PhotoListViewController(QObject* parent = nullptr);
    ~PhotoListViewController() override;

    PhotoListTableView* tableView();
    AssetCollectionItemModel* itemModel() const { return m_model; }
    PhotoListThumbnails* thumbnails() const { return m_thumbnails; }

    // The right-clicked row's photo while its menu is open and the row is not selected; none: the selection.
    std::optional<AssetList> actionSelection() const override;

    void assetKeywordsDidChange(const PHAssetPtr& asset, const PHFetchResultChangeDetails<PHKeyword>& details) override;

    // The rows whose photos' keywords are watched now, and their local identifiers.
    std::set<int> observedRows() const;
    QStringList observedIdentifiers() const;

    void pushSelectionToTable();
    void pushTableSelectionToAssetCollection();
    void pushSelectedAssetsToViewer();
    void scrollToSelectedRow();
    // Brings the watched photos and the thumbnails in line with the rows on screen now.
    void updateVisibleRows();

protected:
    void assetCollectionDidChange() override;
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* contentWidget() const override;
    QPointF currentScrollPosition() const override;

private:
    struct Observed {
        PHAssetPtr asset; // the very object registered, so that exactly it is let go
        int row = -1;
    };

    void attachAssetCollection();
    void detachAssetCollection();
    void collectionSelectionChanged() override;
    void collectionContentChanged(bool incremental);
    void stopObservingAll();
    void scheduleVisibleRowsUpdate();
    void restoreScrollPosition();
    void toggleFavorite(int row);
    void reorder(const std::set<int>& rows, int dropRow);
    void appeared();
    void disappeared();

    QPointer<PhotoListTableView> m_tableView;
    AssetCollectionItemModel* m_model;
    PhotoListThumbnails* m_thumbnails;
    QHash<QString, Observed> m_observed; // by local identifier
    bool m_suspendSelectionPush = false;
    bool m_didAppearOnce = false;
    bool m_menuOpen = false;
    QTimer m_visibleRowsTimer;
};
