#pragma once

#include "ui/base/ViewController.h"
#include "viewer/sidebar/MainSidebarItem.h"

#include <QPointer>

#include <functional>
#include <memory>

class MainSidebarKeyPhotos;
class MainSidebarModel;
class MainSidebarOutlineView;
class PHAssetCollection;
class PHChange;
class QMenu;
class QPoint;
class UndoManager;
namespace Dispatch {
class DelayedCall;
}

// The library sidebar: the outline of the library's collections (Photos with Library and Recents, My Albums, Shared
// Albums), or a placeholder row while the application lacks access. Selecting a row that shows a collection hands
// it to the main window controller; the selected row and the expanded rows are remembered across launches; library
// changes update the rows in place. Editing (drops, renaming, context menus) goes through the library's undoable
// operations with the window's undo manager.
class MainSidebarViewController : public ViewController {
    Q_OBJECT
public:
    using CollectionPtr = std::shared_ptr<const PHAssetCollection>;

    explicit MainSidebarViewController(QObject* parent = nullptr);
    ~MainSidebarViewController() override;

    // The main window controller, held weakly through `owner`: the shown collection and its setter.
    void setWindowController(QObject* owner, std::function<CollectionPtr()> collection,
                             std::function<void(const CollectionPtr&)> setCollection);
    QObject* windowController() const { return m_windowController; }

    MainSidebarOutlineView* outlineView() const;
    MainSidebarModel* model() const { return m_model; }
    MainSidebarKeyPhotos* keyPhotos() const { return m_keyPhotos; }
    QMenu* userAlbumItemMenu() const;
    QMenu* userFolderItemMenu() const;
    const std::optional<MainSidebarItemList>& topLevelItems() const;
    CollectionPtr pendingSelection() const { return m_pendingSelection; }

    // Asks for access to the library, then builds the tree or shows the placeholder (on the main queue).
    void scheduledInitialLoad();
    // Hands the collection waiting after a library change to the window controller.
    void pushSelection();
    // Runs on the main thread; the library's observer calls it from its own thread and waits.
    void photoLibraryDidChange(const PHChange& change);
    // How many library changes the sidebar has applied (what a benchmark waits on).
    int libraryChangeCount() const { return m_libraryChangeCount; }

    // Starts editing the selected row's title; applies an edited title.
    void rename();
    void endEditing(MainSidebarItem* item, const QString& title);
    // The context menu for a position in the outline (selecting that row), or none.
    QMenu* menuForEvent(const QPoint& position);
    void openPrivacyPreferences();

    // The undo manager of the window that shows the sidebar; none outside a window.
    UndoManager* undoManager() const;

    bool validateMenuItem(QAction* item) override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ChangeObserver;

    void viewWillAppear();
    void buildAndShow();
    void showPlaceholder();
    void registerChangeObserver();
    void restoreSelection();
    void selectItemAlone(MainSidebarItem* item);
    MainSidebarItem* selectedItem() const;
    void outlineViewSelectionDidChange();
    void pushSelectedCollection(MainSidebarItem* item);
    void refreshItem(MainSidebarFetchedSidebarItem* item, const PHFetchResult<PHCollection>& result);
    void reselectShownCollection(const PHFetchResult<PHCollection>& result);
    void restoreExpandedItems();
    void saveExpandedItems();
    void makeMenus();
    void collectFetchResults();
    // Breadth first over the rows with fetch results; `loadedChildrenOnly` leaves unopened folders unopened.
    void forEachFetchedItem(bool loadedChildrenOnly, const std::function<void(MainSidebarFetchedSidebarItem*)>& visit);

    QPointer<MainSidebarOutlineView> m_outlineView;
    MainSidebarModel* m_model;
    MainSidebarKeyPhotos* m_keyPhotos = nullptr; // owned by the outline view
    QPointer<QMenu> m_userAlbumItemMenu;
    QPointer<QMenu> m_userFolderItemMenu;
    QPointer<QObject> m_windowController;
    std::function<CollectionPtr()> m_windowCollection;
    std::function<void(const CollectionPtr&)> m_setWindowCollection;
    CollectionPtr m_pendingSelection;
    bool m_suspendSelectionPush = false;
    bool m_restoringExpansion = false;
    std::shared_ptr<ChangeObserver> m_changeObserver;
    std::shared_ptr<Dispatch::DelayedCall> m_scheduledInitialLoad;
    std::shared_ptr<Dispatch::DelayedCall> m_scheduledPush;
    int m_libraryChangeCount = 0;
};
