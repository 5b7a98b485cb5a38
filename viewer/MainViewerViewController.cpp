#include "viewer/MainViewerViewController.h"

#include "app/base/MorvaneDefaults.h"
#include "app/base/SplitViewItem.h"
#include "app/base/TabViewController.h"
#include "library/FetchedAssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "viewer/ControlViewController.h"
#include "viewer/HeaderViewController.h"
#include "viewer/KeyDownHandler.h"
#include "viewer/MainWindow.h"
#include "viewer/ToolbarViewItemGroup.h"
#include "viewer/ViewerSplitViewController.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace {

MainViewerViewController::HotKeyControllerMaker& hotKeyControllerMaker()
{
    static MainViewerViewController::HotKeyControllerMaker maker;
    return maker;
}

MainViewerViewController::ControlPaneMaker& keywordPaneMaker()
{
    static MainViewerViewController::ControlPaneMaker maker;
    return maker;
}

MainViewerViewController::ControlPaneMaker& locationPaneMaker()
{
    static MainViewerViewController::ControlPaneMaker maker;
    return maker;
}

// A registered pane, else a plain one that only carries the pane's state.
ControlViewController* makePane(const MainViewerViewController::ControlPaneMaker& maker,
                                MainViewerViewController* viewer, const char* name)
{
    ControlViewController* pane = maker ? maker(viewer) : nullptr;
    if (!pane)
        pane = new ControlViewController;
    if (pane->objectName().isEmpty())
        pane->setObjectName(QString::fromLatin1(name));
    return pane;
}

} // namespace

void MainViewerViewController::setHotKeyControllerMaker(HotKeyControllerMaker maker)
{
    hotKeyControllerMaker() = std::move(maker);
}

void MainViewerViewController::setKeywordPaneMaker(ControlPaneMaker maker) { keywordPaneMaker() = std::move(maker); }

void MainViewerViewController::setLocationPaneMaker(ControlPaneMaker maker) { locationPaneMaker() = std::move(maker); }

MainViewerViewController::MainViewerViewController(QObject* parent, UserDefaults* defaults)
    : ViewController(parent), m_defaults(defaults ? defaults : &UserDefaults::standard()), m_states(*m_defaults)
{
    setObjectName(QStringLiteral("MainViewerViewController"));
    // The menus the sort and filter controls open; the application fills their static items.
    m_sortMenu = new QMenu;
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_filterMenu = new QMenu;
    m_filterMenu->setObjectName(QStringLiteral("filterMenu"));

    addActionHandler("toolbarViewModeDidSelectItem:", [this](QObject* sender) {
        if (auto* group = qobject_cast<ToolbarViewItemGroup*>(sender))
            showPresentation(group->selectedIndex());
    });
    addActionHandler("switchToCompare:", [this](QObject*) { showComparePresentation(); });
    addActionHandler("showAll:", [this](QObject*) { showMaster(); });
    addActionHandler("selectNext:", [this](QObject*) { selectNext(); });
    // The compare view commits its pick with the photos' local identifiers as the sender's represented object.
    addActionHandler("selectAssetsAction:", [this](QObject* sender) {
        if (auto* item = qobject_cast<QAction*>(sender))
            selectAssets(PhotoLibraryManager::fetchAssetsByLocalIdentifier(item->data().toStringList()));
    });
    addActionHandler("editKeywords:", [this](QObject*) { editKeywords(); });
    addActionHandler("editLocations:", [this](QObject*) { editLocations(); });
    registerCommands();
    installValidation();
}

MainViewerViewController::~MainViewerViewController()
{
    disconnect(m_willTerminate);
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
    delete m_sortMenu.data();
    delete m_filterMenu.data();
    delete m_toolbarSortMenuItem.data();
    delete m_toolbarFilterMenuItem.data();
    delete m_toolbarViewItemGroup.data();
}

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
    view->installEventFilter(this);
    return view;
}

void MainViewerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();

    const auto make = [this](ViewerPresentation kind, const char* name) {
        ViewerPresentationController* presentation = makeViewerPresentation(kind);
        if (presentation->objectName().isEmpty())
            presentation->setObjectName(QString::fromLatin1(name));
        presentation->setMainViewerViewController(this);
        presentation->setAssetCollection(kind == ViewerPresentation::Grid || kind == ViewerPresentation::List
                                             ? m_assetCollection
                                             : AssetCollectionPtr());
        return presentation;
    };
    m_grid = make(ViewerPresentation::Grid, "PhotoGridViewController");
    m_list = make(ViewerPresentation::List, "PhotoListViewController");
    m_single = make(ViewerPresentation::Single, "PhotoSingleViewController");
    m_compare = make(ViewerPresentation::Compare, "PhotoCompareViewController");

    m_splitViewController = new ViewerSplitViewController;
    addChildViewController(m_splitViewController);
    m_containerView->layout()->addWidget(m_splitViewController->view());

    m_mainTabs = new TabViewController;
    m_mainTabs->setObjectName(QStringLiteral("mainTabViewController"));
    m_masterTabs = new TabViewController;
    m_masterTabs->setObjectName(QStringLiteral("masterTabViewController"));
    m_detailTabs = new TabViewController;
    m_detailTabs->setObjectName(QStringLiteral("detailTabViewController"));
    m_masterTabs->addTabViewItem(m_grid, tr("Grid", "Grid view tab"));
    m_masterTabs->addTabViewItem(m_list, tr("List", "List view tab"));
    m_detailTabs->addTabViewItem(m_single, tr("Photo", "Single photo view tab"));
    m_detailTabs->addTabViewItem(m_compare, tr("Compare", "Compare photos view tab"));
    m_mainTabs->addTabViewItem(m_masterTabs);
    m_mainTabs->addTabViewItem(m_detailTabs);

    m_header = new HeaderViewController(this);
    m_header->setMenus(m_sortMenu, m_filterMenu);
    m_header->setAssetCollection(m_assetCollection);

    auto tabs = SplitViewItem::contentList(m_mainTabs);
    tabs->setHoldingPriority(290);
    tabs->setCanCollapse(false);
    m_viewerSplitViewItem = m_splitViewController->addSplitViewItem(std::move(tabs));
    insertHeaderPane();

    m_keywordPane = makePane(keywordPaneMaker(), this, "KeywordControlViewController");
    m_keywordPane->setParent(this);
    m_keywordPane->setPosition(ControlViewPosition::Bottom);
    m_locationPane = makePane(locationPaneMaker(), this, "LocationControlViewController");
    m_locationPane->setParent(this);

    switch (MorvaneDefaults(*m_defaults).controlView()) {
    case 1:
        setControlViewController(m_keywordPane);
        break;
    case 2:
        setControlViewController(m_locationPane);
        break;
    default:
        setControlViewController(nullptr);
    }

    showMasterTab(0);
    applyFilterHighlight();
    loadCollectionStates();

    QPointer<MainViewerViewController> weakSelf = this;
    m_willTerminate = connect(qApp, &QCoreApplication::aboutToQuit, this, [weakSelf] {
        if (!weakSelf)
            return;
        weakSelf->saveCollectionState();
        weakSelf->writeCollectionStates();
    });
}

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
    applyFilterHighlight();
    auto* window = qobject_cast<MainWindow*>(view()->window());
    if (!window)
        return;
    // A fresh hot-key controller at the end of the window's chain on every appearance.
    if (m_hotKeyController)
        window->removeKeyDownHandler(m_hotKeyController.get());
    m_hotKeyController.reset();
    if (hotKeyControllerMaker()) {
        m_hotKeyController = hotKeyControllerMaker()(this);
        if (m_hotKeyController)
            window->addKeyDownHandler(m_hotKeyController.get());
    }
}

void MainViewerViewController::viewWillDisappear()
{
    m_appeared = false;
    auto* window = qobject_cast<MainWindow*>(view()->window());
    if (m_hotKeyController && window) {
        window->removeKeyDownHandler(m_hotKeyController.get());
        m_hotKeyController.reset();
    }
}

// --- the shown collection

void MainViewerViewController::setAssetCollection(const AssetCollectionPtr& collection)
{
    if (m_assetCollection)
        m_assetCollection->assetCollectionObservers().removeObject(this);
    m_assetCollection = collection;
    setSelectedAssets(std::nullopt);
    if (m_grid)
        m_grid->setAssetCollection(collection);
    if (m_list)
        m_list->setAssetCollection(collection);
    giveDetailCollection(nullptr);
    if (m_header)
        m_header->setAssetCollection(collection);
    if (dynamic_cast<FetchedAssetCollection*>(collection.get()))
        collection->assetCollectionObservers().addObject(this);
    if (collection)
        showMaster();
    applyFilterHighlight();
    updateKeywordPaneCollapse();
    emit assetCollectionChanged();
}

void MainViewerViewController::giveDetailCollection(const AssetCollectionPtr& collection)
{
    if (m_single)
        m_single->setAssetCollection(collection);
    if (m_compare)
        m_compare->setAssetCollection(collection);
}

void MainViewerViewController::assetCollectionDidChange(AssetCollection*, const PHFetchResultChangeDetails<PHAsset>*)
{
    applyFilterHighlight();
    updateViewModeEnabling();
}

int MainViewerViewController::selectionCount() const
{
    if (!m_assetCollection || !m_assetCollection->selectionIndexes())
        return 0;
    return m_assetCollection->selectionIndexes()->count();
}

bool MainViewerViewController::isFiltering() const
{
    const auto* fetched = dynamic_cast<const FetchedAssetCollection*>(m_assetCollection.get());
    return fetched && fetched->filterOptions().isFiltering();
}

bool MainViewerViewController::acceptsAssetAttributes() const
{
    return m_assetCollection && m_assetCollection->acceptsAssetAttributes();
}

void MainViewerViewController::applyFilterHighlight()
{
    if (m_toolbarFilterMenuItem)
        m_toolbarFilterMenuItem->setChecked(isFiltering());
}

// --- the selection

void MainViewerViewController::setSelectedAssets(const std::optional<AssetList>& assets)
{
    m_selectedAssets = assets;
    if (m_controlPane) {
        m_controlPane->setAssets(assets);
        m_controlPane->setAcceptsAssetAttributes(acceptsAssetAttributes());
    }
    updateViewModeEnabling();
    ActionRouter::shared().setNeedsToolbarValidation();
    emit selectedAssetsChanged();
}

void MainViewerViewController::updateViewModeEnabling()
{
    if (!m_toolbarViewItemGroup)
        return;
    const int count = m_assetCollection ? m_assetCollection->count() : 0;
    m_toolbarViewItemGroup->setItemEnabled(0, count > 0);
    m_toolbarViewItemGroup->setItemEnabled(1, count > 0);
    m_toolbarViewItemGroup->setItemEnabled(2, selectionCount() > 0);
    m_toolbarViewItemGroup->setItemEnabled(3, count > 1);
}
