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

MainViewerPresentations::MainViewerPresentations(MainViewerViewController& viewer) : m_viewer(viewer) { }

void MainViewerPresentations::makePresentations()
{
    const auto make = [this](ViewerPresentation kind, const char* name) {
        ViewerPresentationController* presentation = makeViewerPresentation(kind);
        if (presentation->objectName().isEmpty())
            presentation->setObjectName(QString::fromLatin1(name));
        presentation->setPresentationHost(&m_viewer);
        presentation->setAssetCollection(kind == ViewerPresentation::Grid || kind == ViewerPresentation::List
                                             ? m_viewer.m_assetCollection
                                             : AssetCollectionPtr());
        return presentation;
    };
    m_viewer.m_grid = make(ViewerPresentation::Grid, "PhotoGridViewController");
    m_viewer.m_list = make(ViewerPresentation::List, "PhotoListViewController");
    m_viewer.m_single = make(ViewerPresentation::Single, "PhotoSingleViewController");
    m_viewer.m_compare = make(ViewerPresentation::Compare, "PhotoCompareViewController");

    m_viewer.m_mainTabs = new TabViewController;
    m_viewer.m_mainTabs->setObjectName(QStringLiteral("mainTabViewController"));
    m_viewer.m_masterTabs = new TabViewController;
    m_viewer.m_masterTabs->setObjectName(QStringLiteral("masterTabViewController"));
    m_viewer.m_detailTabs = new TabViewController;
    m_viewer.m_detailTabs->setObjectName(QStringLiteral("detailTabViewController"));
    m_viewer.m_masterTabs->addTabViewItem(m_viewer.m_grid, MainViewerViewController::tr("Grid", "Grid view tab"));
    m_viewer.m_masterTabs->addTabViewItem(m_viewer.m_list, MainViewerViewController::tr("List", "List view tab"));
    m_viewer.m_detailTabs->addTabViewItem(m_viewer.m_single,
                                          MainViewerViewController::tr("Photo", "Single photo view tab"));
    m_viewer.m_detailTabs->addTabViewItem(m_viewer.m_compare,
                                          MainViewerViewController::tr("Compare", "Compare photos view tab"));
    m_viewer.m_mainTabs->addTabViewItem(m_viewer.m_masterTabs);
    m_viewer.m_mainTabs->addTabViewItem(m_viewer.m_detailTabs);
}

void MainViewerPresentations::giveDetailCollection(const AssetCollectionPtr& collection)
{
    if (m_viewer.m_single)
        m_viewer.m_single->setAssetCollection(collection);
    if (m_viewer.m_compare)
        m_viewer.m_compare->setAssetCollection(collection);
}

int MainViewerPresentations::shownPresentation() const
{
    if (masterShown())
        return m_viewer.m_masterTabs && m_viewer.m_masterTabs->selectedTabViewItemIndex() == 0 ? 0 : 1;
    return m_viewer.m_detailTabs && m_viewer.m_detailTabs->selectedTabViewItemIndex() == 0 ? 2 : 3;
}

bool MainViewerPresentations::masterShown() const
{
    return m_viewer.m_mainTabs && m_viewer.m_mainTabs->selectedTabViewItemIndex() == 0;
}

void MainViewerPresentations::showPresentation(int index)
{
    switch (index) {
    case 0:
    case 1:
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
    if (m_viewer.m_masterTabs)
        m_viewer.m_masterTabs->setSelectedTabViewItemIndex(index == 0 ? 0 : 1);
    showMaster();
}

void MainViewerPresentations::showSinglePresentation()
{
    if (m_viewer.m_detailTabs)
        m_viewer.m_detailTabs->setSelectedTabViewItemIndex(0);
    showDetail(std::nullopt, true);
}

void MainViewerPresentations::showComparePresentation()
{
    if (m_viewer.m_detailTabs && m_viewer.m_detailTabs->tabViewItemCount() > 1) {
        m_viewer.m_detailTabs->setSelectedTabViewItemIndex(1);
        // The map has no place beside two photos; the stored choice stays.
        if (m_viewer.m_controlPane && m_viewer.m_controlPane == m_viewer.m_locationPane)
            m_viewer.m_controlPanes->setControlViewController(nullptr);
    }
    showDetail(std::nullopt, true);
}

void MainViewerPresentations::showMaster()
{
    if (m_viewer.m_mainTabs)
        m_viewer.m_mainTabs->setSelectedTabViewItemIndex(0);
    m_viewer.updateViewModeControls();
    if (!m_viewer.m_splitViewController || !m_viewer.m_header)
        return;
    if (SplitViewItem* item = m_viewer.m_splitViewController->splitViewItemForViewController(m_viewer.m_header))
        item->setCollapsed(false);
    else
        insertHeaderPane();
}

void MainViewerPresentations::insertHeaderPane()
{
    if (!m_viewer.m_splitViewController || !m_viewer.m_header || !m_viewer.m_viewerSplitViewItem)
        return;
    const int tabsIndex = m_viewer.m_splitViewController->indexOfSplitViewItem(m_viewer.m_viewerSplitViewItem);
    if (tabsIndex < 0 || m_viewer.m_splitViewController->splitViewItemForViewController(m_viewer.m_header))
        return;
    auto header = SplitViewItem::contentList(m_viewer.m_header);
    header->setMinimumThickness(38);
    header->setHoldingPriority(900);
    header->setCanCollapse(false);
    m_viewer.m_splitViewController->insertSplitViewItem(std::move(header), tabsIndex);
}

void MainViewerPresentations::showDetail(std::optional<int> focusIndex, bool noFocus)
{
    if (m_viewer.selectionCount() > 1) {
        giveDetailCollection(std::make_shared<SelectionAssetCollection>(m_viewer.m_assetCollection.get(),
                                                                        noFocus ? std::nullopt : focusIndex));
    } else {
        giveDetailCollection(m_viewer.m_assetCollection);
    }
    if (m_viewer.m_mainTabs)
        m_viewer.m_mainTabs->setSelectedTabViewItemIndex(1);
    m_viewer.updateViewModeControls();
    // Looking at photos large is when the newsletter question may come.
    Dispatch::runOnMain([] { ApplicationDelegateHook::promptForNewsletterIfNeeded(); });
    if (m_viewer.m_splitViewController && m_viewer.m_header) {
        if (SplitViewItem* item = m_viewer.m_splitViewController->splitViewItemForViewController(m_viewer.m_header)) {
            item->setCollapsed(true);
            m_viewer.m_splitViewController->removeSplitViewItem(item);
            m_viewer.m_header->setParent(&m_viewer);
        }
    }
}

void MainViewerPresentations::selectNext()
{
    if (!m_viewer.m_assetCollection)
        return;
    const auto& selection = m_viewer.m_assetCollection->selectionIndexes();
    if (selection && !selection->isEmpty()) {
        const int next = selection->last() + 1;
        if (next < m_viewer.m_assetCollection->count())
            m_viewer.m_assetCollection->setSelectionIndexes(IndexSet::range(next, 1));
    } else if (m_viewer.m_assetCollection->count() > 0) {
        m_viewer.m_assetCollection->setSelectionIndexes(IndexSet::range(0, 1));
    }
}

void MainViewerPresentations::selectAssets(const AssetList& assets)
{
    if (m_viewer.m_assetCollection)
        m_viewer.m_assetCollection->setSelectedAssets(assets);
    showMaster();
}

void MainViewerPresentations::showSingle(int index)
{
    if (m_viewer.m_assetCollection)
        m_viewer.m_assetCollection->setSelectionIndexes(IndexSet::range(index, 1));
    showSinglePresentation();
}

void MainViewerPresentations::doubleClickPhoto(std::optional<int> clickedIndex)
{
    const int selected = m_viewer.selectionCount();
    if (selected == 0)
        return;
    if (selected == 1)
        showSinglePresentation();
    else
        showDetail(clickedIndex, !clickedIndex.has_value());
}
