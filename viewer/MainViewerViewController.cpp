/*
 * Runs the photo viewer by tying together its parts: menus, control panes, presentations,
 * collection state, toolbar items and validator. The constructor makes the parts and registers the
 * action handlers; viewDidLoad builds the panes once the view exists. A new collection or
 * selection enters through setAssetCollection or setSelection, which store it, pass it to the
 * parts and then emit a signal. Showing and hiding the view adds and removes the hot-key handler
 * of the window. Many other methods forward to the part that does the work.
 */
#include "viewer/MainViewerViewController.h"

#include "ui/base/MorvaneDefaults.h"
#include "ui/base/SplitViewItem.h"
#include "ui/base/TabViewController.h"
#include "library/FetchedAssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "ui/presentation/ControlViewController.h"
#include "ui/presentation/HeaderViewController.h"
#include "ui/window/KeyDownHandler.h"
#include "viewer/MainViewerCollectionState.h"
#include "viewer/MainViewerCommands.h"
#include "viewer/MainViewerControlPanes.h"
#include "viewer/MainViewerKeywordSwitching.h"
#include "viewer/MainViewerMenus.h"
#include "viewer/MainViewerPresentations.h"
#include "viewer/MainViewerToolbarItems.h"
#include "viewer/MainViewerValidation.h"
#include "viewer/MainViewerValidator.h"
#include "ui/window/MainWindow.h"
#include "viewer/ToolbarViewItemGroup.h"
#include "viewer/ViewerSplitViewController.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// A static inside a function is made on first use, so the maker can be set during start-up
// whatever the order of static initialisation. The reference lets the setter replace it.
MainViewerViewController::HotKeyControllerMaker& hotKeyControllerMaker()
{
    static MainViewerViewController::HotKeyControllerMaker maker;
    return maker;
}

} // namespace

// Shared by all viewers and read at each appearance, so a new maker takes effect the next time a
// viewer is shown. An empty one means no hot keys.
void MainViewerViewController::setHotKeyControllerMaker(HotKeyControllerMaker maker)
{
    hotKeyControllerMaker() = std::move(maker);
}

void MainViewerViewController::setKeywordPaneMaker(ControlPaneMaker maker)
{
    MainViewerControlPanes::setKeywordPaneMaker(std::move(maker));
}

void MainViewerViewController::setLocationPaneMaker(ControlPaneMaker maker)
{
    MainViewerControlPanes::setLocationPaneMaker(std::move(maker));
}

// Later parts take references to earlier ones, such as the presentations to the control panes. C++
// initialises members in the order they are declared, so the declarations must keep this order
// too. Without given defaults the standard ones are used.
MainViewerViewController::MainViewerViewController(QObject* parent, UserDefaults* defaults)
    : ViewController(parent), m_defaults(defaults ? defaults : &UserDefaults::standard()),
      m_menus(std::make_unique<MainViewerMenus>(*this)),
      m_controlPanes(std::make_unique<MainViewerControlPanes>(*this, *m_defaults)),
      m_presentations(std::make_unique<MainViewerPresentations>(*this, *m_controlPanes)),
      m_collectionState(std::make_unique<MainViewerCollectionState>(*this, *m_presentations, *m_defaults)),
      m_toolbarItems(std::make_unique<MainViewerToolbarItems>(*this, *m_menus, *m_presentations)),
      m_validator(std::make_unique<MainViewerValidator>(*this, *m_menus, *m_presentations, *m_controlPanes))
{
    setObjectName(QStringLiteral("MainViewerViewController"));

    // The handlers check the sender's type by cast and ignore a sender of another kind.
    addActionHandler("toolbarViewModeDidSelectItem:", [this](QObject* sender) {
        if (auto* group = qobject_cast<ToolbarViewItemGroup*>(sender))
            showPresentation(group->selectedIndex());
    });
    // View ▸ as Grid, as List, as Single Photo, as Comparison: the item's tag names the presentation.
    addActionHandler("switchPresentation:", [this](QObject* sender) {
        if (auto* item = qobject_cast<QAction*>(sender))
            showPresentation(int(ActionRouter::tag(item)));
    });
    addActionHandler("switchToCompare:", [this](QObject*) { showComparePresentation(); });
    addActionHandler("showAll:", [this](QObject*) { showMaster(); });
    addActionHandler("selectNext:", [this](QObject*) { selectNext(); });
    // The compare view commits its pick with the photos' local identifiers as the sender's represented object.
    addActionHandler("selectAssetsAction:", [this](QObject* sender) {
        // Identifiers are looked up again in the library, so the sender needs to carry no photo
        // objects.
        if (auto* item = qobject_cast<QAction*>(sender))
            selectAssets(PhotoLibraryManager::fetchAssetsByLocalIdentifier(item->data().toStringList()));
    });
    addActionHandler("editKeywords:", [this](QObject*) { editKeywords(); });
    addActionHandler("editLocations:", [this](QObject*) { editLocations(); });
    // The share item only opens its submenu of the desktop's services, which share the files themselves.
    addActionHandler("share:", [](QObject*) { });
    // The command groups add their handlers through this, and nothing else of the viewer's own.
    const MainViewerCommands::AddHandler addHandler = [this](const QByteArray& action, Handler handler) {
        addActionHandler(action, std::move(handler));
    };
    // Runs after all parts exist, because the handlers and the validator's install reach into
    // them.
    MainViewerCommands::registerCommands(*this, addHandler);
    m_validator->install(addHandler);
}

MainViewerViewController::~MainViewerViewController()
{
    // From here on a quitting application must not save through a viewer that is being taken
    // apart.
    disconnect(m_willTerminate);
    // The collection may outlive the viewer and would otherwise keep notifying a deleted observer.
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
    // The menus go before the toolbar items that open them.
    m_menus.reset();
    m_toolbarItems.reset();
}

// Builds just an empty container with no margins; viewDidLoad puts the split view into its layout,
// so the container must be made here first.
QWidget* MainViewerViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("MainViewerView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget(view);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto* containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_containerView);
    // Show and Hide events of this widget are how eventFilter learns that the viewer appears or
    // disappears.
    view->installEventFilter(this);
    return view;
}

void MainViewerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();

    // Comes first, since the tabs made here are wrapped into a split view item below.
    m_presentations->makePresentations();

    m_splitViewController = new ViewerSplitViewController;
    addChildViewController(m_splitViewController);
    m_containerView->layout()->addWidget(m_splitViewController->view());

    m_header = new HeaderViewController(this);
    m_header->setMenus(m_menus->sortMenu(), m_menus->filterMenu());
    // A collection can be set before the view loads, when there is no header yet to receive it, so
    // it is handed over now.
    m_header->setAssetCollection(m_assetCollection);

    auto tabs = SplitViewItem::contentList(m_presentations->mainTabs());
    tabs->setHoldingPriority(290);
    tabs->setCanCollapse(false);
    m_viewerSplitViewItem = m_splitViewController->addSplitViewItem(std::move(tabs));
    insertHeaderPane();

    m_controlPanes->makePanes();

    // The master tab is chosen before the stored collection states are loaded.
    showMasterTab(0);
    m_toolbarItems->applyFilterHighlight();
    loadCollectionStates();

    QPointer<MainViewerViewController> weakSelf = this;
    // Saves the state of the shown collection first and then writes out the stored states, so that
    // the last changes are included.
    m_willTerminate = connect(qApp, &QCoreApplication::aboutToQuit, this, [weakSelf] {
        if (!weakSelf)
            return;
        weakSelf->saveCollectionState();
        weakSelf->writeCollectionStates();
    });
}

// The event is watched, not consumed: it always goes on to the base class. m_appeared pairs the
// calls, so a second Show without a Hide in between does not run viewDidAppear again.
bool MainViewerViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()) {
        if (event->type() == QEvent::Show && !m_appeared)
            viewDidAppear();
        else if (event->type() == QEvent::Hide && m_appeared)
            viewWillDisappear();
    }
    return ViewController::eventFilter(watched, event);
}

void MainViewerViewController::viewDidAppear()
{
    m_appeared = true;
    updateViewModeControls();
    m_toolbarItems->applyFilterHighlight();
    // In a window of another type there is no key handler chain, so the method ends here and makes
    // no hot-key controller.
    auto* window = qobject_cast<MainWindow*>(view()->window());
    if (!window)
        return;
    // A fresh hot-key controller at the end of the window's chain on every appearance.
    if (m_hotKeyController)
        window->removeKeyDownHandler(m_hotKeyController.get());
    // The old controller is taken out of the window's chain before it is deleted, because the
    // window was given a plain pointer to it.
    m_hotKeyController.reset();
    if (hotKeyControllerMaker()) {
        m_hotKeyController = hotKeyControllerMaker()(this);
        // The maker may return nothing, and then no handler is added.
        if (m_hotKeyController)
            window->addKeyDownHandler(m_hotKeyController.get());
    }
}

// Only asks whether the controller would take the key. Without a controller, as after the viewer
// has disappeared from its main window, the answer is no.
bool MainViewerViewController::isKeywordHotKey(const QKeyEvent& event) const
{
    return m_hotKeyController && m_hotKeyController->wouldHandleKeyDown(event);
}

void MainViewerViewController::viewWillDisappear()
{
    m_appeared = false;
    auto* window = qobject_cast<MainWindow*>(view()->window());
    // Both are needed to unregister: the pointer must leave the window's chain before the
    // controller is deleted.
    if (m_hotKeyController && window) {
        window->removeKeyDownHandler(m_hotKeyController.get());
        m_hotKeyController.reset();
    }
}

// --- the shown collection

void MainViewerViewController::setAssetCollection(const AssetCollectionPtr& collection)
{
    // Done before the pointer changes, as afterwards the old collection can no longer be reached
    // to stop its notices.
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
    m_assetCollection = collection;
    // The old selection belongs to the old collection. The new one is stored by now, so
    // selectionCount, isFiltering and acceptsAssetAttributes already answer for it.
    setSelectedAssets(std::nullopt);
    m_presentations->giveMasterCollection(collection);
    // The detail side starts empty and does not keep photos of the previous collection.
    m_presentations->giveDetailCollection(nullptr);
    // Before viewDidLoad there is no header; it picks up the stored collection when it is made.
    if (m_header)
        m_header->setAssetCollection(collection);
    // Just fetched collections are observed; the cast also fails for null, which guards the call.
    if (dynamic_cast<FetchedAssetCollection*>(collection.get()))
        collection->assetCollectionObservers().addObject(this);
    // With no collection the presentation that is shown stays.
    if (collection)
        showMaster();
    m_toolbarItems->applyFilterHighlight();
    updateKeywordPaneCollapse();
    // Emitted last, so listeners find the parts already updated. The validator uses it to drop its
    // copied photos.
    emit assetCollectionChanged();
}

// Neither argument is used: the highlight and the enabling are worked out afresh from the present
// state.
void MainViewerViewController::assetCollectionDidChange(AssetCollection*, const PHFetchResultChangeDetails<PHAsset>*)
{
    m_toolbarItems->applyFilterHighlight();
    m_toolbarItems->updateViewModeEnabling();
}

// Counts the collection's own selected positions, while selection() holds the viewer's selection.
// A missing collection or index set counts as 0.
int MainViewerViewController::selectionCount() const
{
    if (!m_assetCollection || !m_assetCollection->selectionIndexes())
        return 0;
    return m_assetCollection->selectionIndexes()->count();
}

// False for a collection that is not a fetched one, since it has no filter options.
bool MainViewerViewController::isFiltering() const
{
    const auto* fetched = dynamic_cast<const FetchedAssetCollection*>(m_assetCollection.get());
    return fetched && fetched->filterOptions().isFiltering();
}

bool MainViewerViewController::acceptsAssetAttributes() const
{
    return m_assetCollection && m_assetCollection->acceptsAssetAttributes();
}

// --- the selection

std::optional<AssetList> MainViewerViewController::selectedAssets() const
{
    // No selection gives an empty optional, which callers can tell from a selection whose list is
    // empty.
    return m_selection ? std::optional<AssetList>(m_selection->assets()) : std::nullopt;
}

// Stores the selection and brings whatever depends on it up to date. A repeat is dropped only if
// both old and new have positions; clearing an already empty selection still runs through and
// emits the signal.
void MainViewerViewController::setSelection(const std::optional<AssetSelection>& selection)
{
    // The same positions of the same list again (the grid and the restored state both publish them) change nothing;
    // the same photos in a list the library refetched are sent on, as their objects are newer.
    if (selection && m_selection && selection->hasPositions() && m_selection->hasPositions()
        && selection->fetchResult() == m_selection->fetchResult() && selection->positions() == m_selection->positions())
        return;
    // Stored before anything is told, because the pane, the enabling rules and the listeners may
    // read it back from the viewer.
    m_selection = selection;
    if (ControlViewController* pane = controlViewController()) {
        // The pane gets the photos and whether their attributes may be changed, as both can differ
        // after a change of collection.
        pane->setSelection(m_selection);
        pane->setAcceptsAssetAttributes(acceptsAssetAttributes());
    }
    m_toolbarItems->updateViewModeEnabling();
    // Asks for the toolbar items to be validated again, since their rules depend on the selection.
    ActionRouter::shared().setNeedsToolbarValidation();
    emit selectedAssetsChanged();
}

CollectionStateStore& MainViewerViewController::collectionStates() { return m_collectionState->store(); }

// The way to show an album from outside: the collection state part does the work, whereas
// setAssetCollection takes a ready collection.
void MainViewerViewController::showCollection(const PHAssetCollectionPtr& collection)
{
    m_collectionState->showCollection(collection);
}

void MainViewerViewController::saveCollectionState() { m_collectionState->saveCollectionState(); }

void MainViewerViewController::loadCollectionStates() { m_collectionState->loadCollectionStates(); }

void MainViewerViewController::writeCollectionStates() { m_collectionState->writeCollectionStates(); }

// --- presentations (none once their keeper is gone, while the viewer's children are deleted)

ViewerPresentationController* MainViewerViewController::photoGridViewController() const
{
    // The null test lets children ask while the viewer is being destroyed; the other presentation
    // getters do the same.
    return m_presentations ? m_presentations->grid() : nullptr;
}

ViewerPresentationController* MainViewerViewController::photoListViewController() const
{
    return m_presentations ? m_presentations->list() : nullptr;
}

ViewerPresentationController* MainViewerViewController::photoSingleViewController() const
{
    return m_presentations ? m_presentations->single() : nullptr;
}

ViewerPresentationController* MainViewerViewController::photoCompareViewController() const
{
    return m_presentations ? m_presentations->compare() : nullptr;
}

TabViewController* MainViewerViewController::mainTabViewController() const
{
    return m_presentations ? m_presentations->mainTabs() : nullptr;
}

TabViewController* MainViewerViewController::masterTabViewController() const
{
    return m_presentations ? m_presentations->masterTabs() : nullptr;
}

TabViewController* MainViewerViewController::detailTabViewController() const
{
    return m_presentations ? m_presentations->detailTabs() : nullptr;
}

// Unlike the getters above, this and the forwarding calls below do not test for a missing part, so
// they must not be used during destruction.
int MainViewerViewController::shownPresentation() const { return m_presentations->shownPresentation(); }

void MainViewerViewController::showPresentation(int index) { m_presentations->showPresentation(index); }

void MainViewerViewController::showMasterTab(int index) { m_presentations->showMasterTab(index); }

void MainViewerViewController::showSinglePresentation() { m_presentations->showSinglePresentation(); }

void MainViewerViewController::showComparePresentation() { m_presentations->showComparePresentation(); }

void MainViewerViewController::showMaster() { m_presentations->showMaster(); }

// Both arguments are passed on unchanged; an unset focusIndex is not the same as position 0.
void MainViewerViewController::showDetail(std::optional<int> focusIndex, bool noFocus)
{
    m_presentations->showDetail(focusIndex, noFocus);
}

void MainViewerViewController::insertHeaderPane() { m_presentations->insertHeaderPane(); }

void MainViewerViewController::updateViewModeControls() { m_toolbarItems->updateViewModeControls(); }

void MainViewerViewController::selectNext() { m_presentations->selectNext(); }

void MainViewerViewController::selectAssets(const AssetList& assets) { m_presentations->selectAssets(assets); }

void MainViewerViewController::showSingle(int index) { m_presentations->showSingle(index); }

void MainViewerViewController::doubleClickPhoto(std::optional<int> clickedIndex)
{
    m_presentations->doubleClickPhoto(clickedIndex);
}

// --- control panes

ControlViewController* MainViewerViewController::keywordControlViewController() const
{
    // Guarded like the presentation getters, as are the two methods that follow.
    return m_controlPanes ? m_controlPanes->keywordPane() : nullptr;
}

ControlViewController* MainViewerViewController::locationControlViewController() const
{
    return m_controlPanes ? m_controlPanes->locationPane() : nullptr;
}

// Null when no pane is shown, which setSelection tests before it passes the selection on.
ControlViewController* MainViewerViewController::controlViewController() const
{
    return m_controlPanes ? m_controlPanes->shownPane() : nullptr;
}

void MainViewerViewController::setControlViewController(ControlViewController* pane)
{
    m_controlPanes->setControlViewController(pane);
}

void MainViewerViewController::editKeywords() { m_controlPanes->editKeywords(); }

void MainViewerViewController::editLocations() { m_controlPanes->editLocations(); }

void MainViewerViewController::updateKeywordPaneCollapse() { m_controlPanes->updateKeywordPaneCollapse(); }

// --- toolbar items and menus

QMenu* MainViewerViewController::sortMenu() const { return m_menus->sortMenu(); }

QMenu* MainViewerViewController::filterMenu() const { return m_menus->filterMenu(); }

QWidgetAction* MainViewerViewController::toolbarSortMenuItem() { return m_toolbarItems->toolbarSortMenuItem(); }

QWidgetAction* MainViewerViewController::toolbarFilterMenuItem() { return m_toolbarItems->toolbarFilterMenuItem(); }

// The validator also calls this for each snapshot, to read the chosen presentation and which ones
// are enabled.
ToolbarViewItemGroup* MainViewerViewController::toolbarViewItemGroup()
{
    return m_toolbarItems->toolbarViewItemGroup();
}

void MainViewerViewController::menuNeedsUpdate(QMenu* menu) { m_menus->menuNeedsUpdate(menu); }

// --- keyword notices

void MainViewerViewController::showKeywordChangeNotice(const QString& keywordTitle, bool added, qsizetype count)
{
    MainViewerKeywordSwitching::showKeywordChangeNotice(*this, keywordTitle, added, count);
}

QString MainViewerViewController::keywordChangeNoticeSubtitle(bool added, qsizetype count)
{
    return MainViewerKeywordSwitching::keywordChangeNoticeSubtitle(added, count);
}

// --- validation

bool MainViewerViewController::validateMenuItem(QAction* item)
{
    // The three validate methods differ just in the kind they pass, which picks the rule chain.
    // The kind travels as an int because the validator's header does not include the enum's
    // header.
    return m_validator->validateItem(item, int(MainViewerValidation::ItemKind::MenuItem));
}

bool MainViewerViewController::validateToolbarItem(QAction* item)
{
    return m_validator->validateItem(item, int(MainViewerValidation::ItemKind::ToolbarItem));
}

bool MainViewerViewController::validateUserInterfaceItem(QAction* item)
{
    // For validated items that are neither menu nor toolbar items; their rules for the same action
    // can be stricter.
    return m_validator->validateItem(item, int(MainViewerValidation::ItemKind::Other));
}

// Returns a fresh snapshot by value, so it does not follow later changes of the viewer.
MainViewerValidation::State MainViewerViewController::validationState() { return m_validator->validationState(); }

// --- commands

std::optional<AssetList> MainViewerViewController::actionAssets() const
{
    return MainViewerCommands::actionAssets(*this);
}

// The validator copies this result once per round of validation instead of calling it for each
// item.
std::optional<AssetSelection> MainViewerViewController::actionSelection() const
{
    return MainViewerCommands::actionSelection(*this);
}

UndoManager* MainViewerViewController::windowUndoManager() const
{
    return MainViewerCommands::windowUndoManager(*this);
}

// The result comes straight from the keyword switching code; an unset title is passed on as it is,
// distinct from an empty string.
bool MainViewerViewController::applyKeyword(const std::optional<QString>& title)
{
    return MainViewerKeywordSwitching::applyKeyword(*this, title);
}
