/*
 * Builds the four presentations and switches between them through nested tabs: the outer tabs
 * choose the master or detail side, the inner ones grid or list, and single or compare.
 * `makePresentations` fills the pointers that the switching methods test before use. Showing the
 * master side brings the header pane back into the split view; showing the detail side first hands
 * over the photos to show and then takes the header out. Selection moves are written to the
 * viewer's collection before any change of side, because `showDetail` decides by the selection
 * what to show.
 */
#include "viewer/MainViewerPresentations.h"

#include "library/ApplicationDelegateHook.h"
#include "platform/core/Dispatch.h"

#include "ui/base/SplitViewItem.h"
#include "ui/base/TabViewController.h"
#include "library/AssetCollection.h"
#include "library/SelectionAssetCollection.h"
#include "ui/presentation/ControlViewController.h"
#include "ui/presentation/HeaderViewController.h"
#include "viewer/MainViewerControlPanes.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ViewerSplitViewController.h"

// Keeps references only, so the viewer and the control panes must outlive this object. No
// presentation exists until `makePresentations` runs.
MainViewerPresentations::MainViewerPresentations(MainViewerViewController& viewer,
                                                 MainViewerControlPanes& controlPanes)
    : m_viewer(viewer), m_controlPanes(controlPanes)
{
}

void MainViewerPresentations::makePresentations()
{
    const auto make = [this](ViewerPresentation kind, const char* name) {
        ViewerPresentationController* presentation = makeViewerPresentation(kind);
        // A name the presentation already has is kept; the given one only fills a gap.
        if (presentation->objectName().isEmpty())
            presentation->setObjectName(QString::fromLatin1(name));
        presentation->setPresentationHost(&m_viewer);
        // Grid and list get the viewer's collection at once. Single and compare start with none
        // and receive theirs from `showDetail`.
        presentation->setAssetCollection(kind == ViewerPresentation::Grid || kind == ViewerPresentation::List
                                             ? m_viewer.assetCollection()
                                             : AssetCollectionPtr());
        return presentation;
    };
    m_grid = make(ViewerPresentation::Grid, "PhotoGridViewController");
    m_list = make(ViewerPresentation::List, "PhotoListViewController");
    m_single = make(ViewerPresentation::Single, "PhotoSingleViewController");
    m_compare = make(ViewerPresentation::Compare, "PhotoCompareViewController");

    m_mainTabs = new TabViewController;
    m_mainTabs->setObjectName(QStringLiteral("mainTabViewController"));
    m_masterTabs = new TabViewController;
    m_masterTabs->setObjectName(QStringLiteral("masterTabViewController"));
    m_detailTabs = new TabViewController;
    m_detailTabs->setObjectName(QStringLiteral("detailTabViewController"));
    // The order of the tabs matters, as the other methods go by index: 0 is grid, single or the
    // master side, and 1 is list, compare or the detail side.
    m_masterTabs->addTabViewItem(m_grid, MainViewerViewController::tr("Grid", "Grid view tab"));
    m_masterTabs->addTabViewItem(m_list, MainViewerViewController::tr("List", "List view tab"));
    m_detailTabs->addTabViewItem(m_single,
                                          MainViewerViewController::tr("Photo", "Single photo view tab"));
    m_detailTabs->addTabViewItem(m_compare,
                                          MainViewerViewController::tr("Compare", "Compare photos view tab"));
    m_mainTabs->addTabViewItem(m_masterTabs);
    m_mainTabs->addTabViewItem(m_detailTabs);
}

void MainViewerPresentations::giveMasterCollection(const AssetCollectionPtr& collection)
{
    if (m_grid)
        m_grid->setAssetCollection(collection);
    if (m_list)
        m_list->setAssetCollection(collection);
}

void MainViewerPresentations::giveDetailCollection(const AssetCollectionPtr& collection)
{
    if (m_single)
        m_single->setAssetCollection(collection);
    if (m_compare)
        m_compare->setAssetCollection(collection);
}

int MainViewerPresentations::shownPresentation() const
{
    // Uses the numbers `showPresentation` takes: the master side gives 0 or 1, the detail side 2
    // or 3. Before the tabs are made, `masterShown` is false and the result is 3.
    if (masterShown())
        return m_masterTabs && m_masterTabs->selectedTabViewItemIndex() == 0 ? 0 : 1;
    return m_detailTabs && m_detailTabs->selectedTabViewItemIndex() == 0 ? 2 : 3;
}

bool MainViewerPresentations::masterShown() const
{
    return m_mainTabs && m_mainTabs->selectedTabViewItemIndex() == 0;
}

// A presentation is switched here (toolbar group, View menu and commands alike): 0 grid, 1 list, 2 single, 3 compare.
void MainViewerPresentations::showPresentation(int index)
{
    switch (index) {
    case 0:
    case 1:
        // For grid and list the presentation number is also the index of the inner tab.
        showMasterTab(index);
        break;
    case 2:
        showSinglePresentation();
        break;
    case 3:
        showComparePresentation();
        break;
    default:
        break;
    }
}

void MainViewerPresentations::showMasterTab(int index)
{
    // The inner tab is chosen before the side is shown, so the side comes up with the right one.
    // Any index but 0 means the list.
    if (m_masterTabs)
        m_masterTabs->setSelectedTabViewItemIndex(index == 0 ? 0 : 1);
    showMaster();
}

void MainViewerPresentations::showSinglePresentation()
{
    if (m_detailTabs)
        m_detailTabs->setSelectedTabViewItemIndex(0);
    showDetail(std::nullopt, true);
}

void MainViewerPresentations::showComparePresentation()
{
    // Without a second tab the index would not exist; the detail side is then still shown, with
    // the tab it has.
    if (m_detailTabs && m_detailTabs->tabViewItemCount() > 1) {
        m_detailTabs->setSelectedTabViewItemIndex(1);
        // The map has no place beside two photos; the stored choice stays.
        if (m_controlPanes.shownPane() && m_controlPanes.shownPane() == m_controlPanes.locationPane())
            m_controlPanes.setControlViewController(nullptr);
    }
    showDetail(std::nullopt, true);
}

void MainViewerPresentations::showMaster()
{
    // The tab changes before the controls are updated, so that whatever reads `shownPresentation`
    // then sees the new side.
    if (m_mainTabs)
        m_mainTabs->setSelectedTabViewItemIndex(0);
    m_viewer.updateViewModeControls();
    ViewerSplitViewController* split = m_viewer.viewerSplitViewController();
    HeaderViewController* header = m_viewer.headerViewController();
    if (!split || !header)
        return;
    // A header still in the split view is only expanded. After `showDetail` has taken it out, it
    // needs a new item.
    if (SplitViewItem* item = split->splitViewItemForViewController(header))
        item->setCollapsed(false);
    else
        insertHeaderPane();
}

void MainViewerPresentations::insertHeaderPane()
{
    ViewerSplitViewController* split = m_viewer.viewerSplitViewController();
    HeaderViewController* headerPane = m_viewer.headerViewController();
    if (!split || !headerPane || !m_viewer.viewerSplitViewItem())
        return;
    const int tabsIndex = split->indexOfSplitViewItem(m_viewer.viewerSplitViewItem());
    // A negative index means the tabs are not in the split view, and a header that is already
    // there must not be inserted twice.
    if (tabsIndex < 0 || split->splitViewItemForViewController(headerPane))
        return;
    auto header = SplitViewItem::contentList(headerPane);
    header->setMinimumThickness(38);
    header->setHoldingPriority(900);
    header->setCanCollapse(false);
    // The header takes the tabs' index and moves them one further: with the tabs at 1, the header
    // becomes 1 and the tabs 2. The item is moved away here, so it must be set up before this
    // call.
    split->insertSplitViewItem(std::move(header), tabsIndex);
}

void MainViewerPresentations::showDetail(std::optional<int> focusIndex, bool noFocus)
{
    // With several photos selected the detail side shows just those; with one or none it gets the
    // whole collection. Of 200 photos, 3 selected gives 3, while 1 selected gives all 200. The
    // focus index counts only for several photos and when `noFocus` is false.
    if (m_viewer.selectionCount() > 1) {
        giveDetailCollection(std::make_shared<SelectionAssetCollection>(m_viewer.assetCollection().get(),
                                                                        noFocus ? std::nullopt : focusIndex));
    } else {
        giveDetailCollection(m_viewer.assetCollection());
    }
    // Switched after the collection was handed over, so the detail side does not come up with the
    // photos it had before.
    if (m_mainTabs)
        m_mainTabs->setSelectedTabViewItemIndex(1);
    m_viewer.updateViewModeControls();
    // Looking at photos large is when the newsletter question may come.
    Dispatch::runOnMain([] { ApplicationDelegateHook::promptForNewsletterIfNeeded(); });
    ViewerSplitViewController* split = m_viewer.viewerSplitViewController();
    HeaderViewController* header = m_viewer.headerViewController();
    if (split && header) {
        if (SplitViewItem* item = split->splitViewItemForViewController(header)) {
            item->setCollapsed(true);
            split->removeSplitViewItem(item);
            // The viewer becomes the header's parent once its item has left the split view, and
            // keeps it until `insertHeaderPane` needs it again.
            header->setParent(&m_viewer);
        }
    }
}

void MainViewerPresentations::selectNext()
{
    const AssetCollectionPtr collection = m_viewer.assetCollection();
    if (!collection)
        return;
    const auto& selection = collection->selectionIndexes();
    if (selection && !selection->isEmpty()) {
        // Goes on from the last selected photo and replaces the whole selection: in 10 photos with
        // 2 and 5 selected, only 6 is selected afterwards. At 9 nothing changes.
        const int next = selection->last() + 1;
        if (next < collection->count())
            collection->setSelectionIndexes(IndexSet::range(next, 1));
    } else if (collection->count() > 0) {
        collection->setSelectionIndexes(IndexSet::range(0, 1));
    }
}

void MainViewerPresentations::selectAssets(const AssetList& assets)
{
    if (const AssetCollectionPtr collection = m_viewer.assetCollection())
        collection->setSelectedAssets(assets);
    showMaster();
}

void MainViewerPresentations::showSingle(int index)
{
    // `index` must be a position in the viewer's collection. Selecting this one photo first makes
    // `showDetail` hand over the whole collection rather than a part.
    if (const AssetCollectionPtr collection = m_viewer.assetCollection())
        collection->setSelectionIndexes(IndexSet::range(index, 1));
    showSinglePresentation();
}

void MainViewerPresentations::doubleClickPhoto(std::optional<int> clickedIndex)
{
    const int selected = m_viewer.selectionCount();
    if (selected == 0)
        return;
    // One photo opens in the single presentation. Several open in whichever detail tab was chosen
    // last, with the clicked photo as focus if there is one.
    if (selected == 1)
        showSinglePresentation();
    else
        showDetail(clickedIndex, !clickedIndex.has_value());
}
