#pragma once

#include "library/AssetCollectionObserver.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"
#include "ui/base/TabViewController.h"
#include "ui/base/ViewController.h"
#include "ui/presentation/AssetCollectionViewer.h"
#include "ui/presentation/HeaderViewController.h"
#include "ui/presentation/ViewerPresentationController.h"
#include "ui/presentation/ViewerPresentationHost.h"
#include "viewer/CollectionStateStore.h"
#include "ui/presentation/ControlViewController.h"
#include "viewer/ToolbarViewItemGroup.h"
#include "viewer/ViewerSplitViewController.h"

#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include <functional>
#include <memory>
#include <optional>

class KeyDownHandler;
class QKeyEvent;
class MainViewerCollectionState;
class MainViewerControlPanes;
class MainViewerMenus;
class MainViewerPresentations;
class MainViewerToolbarItems;
class MainViewerValidator;
namespace MainViewerValidation {
struct State;
}
class SplitViewItem;
class UndoManager;
class UserDefaults;

// The middle of the main window: the shown collection in one of four presentations (grid and list, the master
// side; single photo and compare, the detail side) under a header, with at most one control pane above or below.
// It remembers per collection what was filtered, selected and presented, also across launches, and publishes the
// photos it regards as selected to the inspector and the control pane.
class MainViewerViewController : public ViewController,
                                 public AssetCollectionObserver,
                                 public AssetCollectionViewer,
                                 public ViewerPresentationHost {
    Q_OBJECT
public:
    // `defaults` null: the standard user defaults.
    explicit MainViewerViewController(QObject* parent = nullptr, UserDefaults* defaults = nullptr);
    ~MainViewerViewController() override;

    // --- the shown collection
    AssetCollectionPtr assetCollection() const override { return m_assetCollection; }
    // Clears the selection, hands the collection to the master presentations and the header, leaves the detail
    // presentations without one and returns to the master side.
    void setAssetCollection(const AssetCollectionPtr& collection) override;
    void assetCollectionDidChange(AssetCollection* collection,
                                  const PHFetchResultChangeDetails<PHAsset>* details) override;
    // Remembers the shown collection's state, then shows `collection` (none: nothing) with its remembered filter,
    // selection and presentation. Afterwards assetCollection() is the new collection.
    void showCollection(const PHAssetCollectionPtr& collection);
    void saveCollectionState();
    void loadCollectionStates();
    void writeCollectionStates();
    CollectionStateStore& collectionStates();
    // The shown collection is filterable and a filter is set.
    bool isFiltering() const;
    // The shown collection takes keywords, ratings and locations.
    bool acceptsAssetAttributes() const;
    // The number of selected positions of the shown collection (0 without a collection or a selection).
    int selectionCount() const;
    // The defaults the viewer remembers its state in.
    UserDefaults& defaults() const { return *m_defaults; }

    // --- the selection the inspector and the control pane follow
    // The selection as positions; its photo objects are made only when asked for.
    const std::optional<AssetSelection>& selection() const { return m_selection; }
    void setSelection(const std::optional<AssetSelection>& selection) override;
    // Every selected photo (made now when not made yet).
    std::optional<AssetList> selectedAssets() const;
    using ViewerPresentationHost::setSelectedAssets;

    // --- presentations and their tabs
    ViewerPresentationController* photoGridViewController() const;
    ViewerPresentationController* photoListViewController() const;
    ViewerPresentationController* photoSingleViewController() const;
    ViewerPresentationController* photoCompareViewController() const;
    TabViewController* mainTabViewController() const;
    TabViewController* masterTabViewController() const;
    TabViewController* detailTabViewController() const;
    HeaderViewController* headerViewController() const override { return m_header; }
    ViewerSplitViewController* viewerSplitViewController() const { return m_splitViewController; }
    SplitViewItem* viewerSplitViewItem() const { return m_viewerSplitViewItem; }
    // The presentation shown: 0 grid, 1 list, 2 single photo, 3 compare.
    int shownPresentation() const;

    void showPresentation(int index);
    void showMasterTab(int index); // 0 grid, 1 list
    void showSinglePresentation();
    void showComparePresentation();
    void showMaster();
    void showDetail(std::optional<int> focusIndex, bool noFocus);
    void insertHeaderPane();
    void updateViewModeControls();
    // Moves the selection to the next photo (the first when none is selected); never wraps.
    void selectNext();
    void selectAssets(const AssetList& assets);
    void showSingle(int index) override;
    // A photo was double-clicked (its position, when the view knows it): one selected photo shows alone, several
    // show in the detail presentation shown last, the clicked one in focus.
    void doubleClickPhoto(std::optional<int> clickedIndex) override;

    // --- control panes
    ControlViewController* keywordControlViewController() const;
    ControlViewController* locationControlViewController() const;
    ControlViewController* controlViewController() const;
    void setControlViewController(ControlViewController* pane);
    void editKeywords();
    void editLocations();
    void updateKeywordPaneCollapse();

    // --- toolbar items and menus
    QMenu* sortMenu() const;
    QMenu* filterMenu() const;
    QWidgetAction* toolbarSortMenuItem();
    QWidgetAction* toolbarFilterMenuItem();
    ToolbarViewItemGroup* toolbarViewItemGroup();

    // --- keyword notices and hot keys
    // Any thread: shows "✓ Added to n Photos" or "⤬ Removed from n Photos" under the keyword's title, on the main
    // queue, while the viewer exists.
    void showKeywordChangeNotice(const QString& keywordTitle, bool added, qsizetype count);
    static QString keywordChangeNoticeSubtitle(bool added, qsizetype count);
    // How notices reach the window (the main window controller's notifier).
    using NoticePresenter = std::function<void(const QString& title, const QString& subtitle)>;
    void setNoticePresenter(NoticePresenter presenter) { m_noticePresenter = std::move(presenter); }
    const NoticePresenter& noticePresenter() const { return m_noticePresenter; }

    // The viewer's keyword hot keys, registered with the main window's key-down chain at each appearance and
    // removed at each disappearance. The maker comes with the keyword palettes; without it nothing is registered.
    using HotKeyControllerMaker = std::function<std::shared_ptr<KeyDownHandler>(MainViewerViewController*)>;
    static void setHotKeyControllerMaker(HotKeyControllerMaker maker);
    const std::shared_ptr<KeyDownHandler>& keywordHotKeyController() const { return m_hotKeyController; }
    // Whether the hot keys would take this key press (the grid and the list then pass it on).
    bool isKeywordHotKey(const QKeyEvent& event) const override;

    // How the keyword and location panes are made (the shell registers both); without a maker, a plain pane.
    using ControlPaneMaker = std::function<ControlViewController*(MainViewerViewController*)>;
    static void setKeywordPaneMaker(ControlPaneMaker maker);
    static void setLocationPaneMaker(ControlPaneMaker maker);

    // --- what menu, toolbar and other items show (MainViewerValidator)
    bool validateMenuItem(QAction* item) override;
    bool validateToolbarItem(QAction* item) override;
    bool validateUserInterfaceItem(QAction* item) override;
    // The state the validation rules read, as it is now.
    MainViewerValidation::State validationState();
    // The filter menu and the keyword and album submenus are filled as they open (MainViewerMenus).
    void menuNeedsUpdate(QMenu* menu) override;
    // --- commands (MainViewerCommands and the command classes it registers)
    // The photos a command applies to: what the shown presentation offers as its action selection, else the
    // selected photos; none when neither exists.
    std::optional<AssetList> actionAssets() const;
    // The same without making photo objects.
    std::optional<AssetSelection> actionSelection() const;
    // The undo manager of the viewer's window; none outside a main window.
    UndoManager* windowUndoManager() const;
    // Switches a keyword on the action photos: removed when every one carries it, else added; a notice follows the
    // change. False when refused (a collection that takes no attributes, no action photos, no title).
    bool applyKeyword(const std::optional<QString>& title);

signals:
    void selectedAssetsChanged();
    void assetCollectionChanged();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewDidAppear();
    void viewWillDisappear();

    UserDefaults* m_defaults;
    QMetaObject::Connection m_willTerminate;
    AssetCollectionPtr m_assetCollection;
    std::optional<AssetSelection> m_selection;
    QPointer<QWidget> m_containerView;
    QPointer<ViewerSplitViewController> m_splitViewController;
    SplitViewItem* m_viewerSplitViewItem = nullptr;
    QPointer<HeaderViewController> m_header;
    std::shared_ptr<KeyDownHandler> m_hotKeyController;
    NoticePresenter m_noticePresenter;
    bool m_appeared = false;

    // The collaborators that do the viewer's work, one job each; each is handed only the others it uses. The
    // presentations and their tabs live in m_presentations, the control panes in m_controlPanes.
    std::unique_ptr<MainViewerMenus> m_menus;
    std::unique_ptr<MainViewerControlPanes> m_controlPanes;
    std::unique_ptr<MainViewerPresentations> m_presentations;
    std::unique_ptr<MainViewerCollectionState> m_collectionState;
    std::unique_ptr<MainViewerToolbarItems> m_toolbarItems;
    std::unique_ptr<MainViewerValidator> m_validator;
};
