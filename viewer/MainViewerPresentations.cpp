// The viewer's switching between its four presentations, the header pane that follows the master side, and the
// commands item views send to change presentation or selection.
#include "viewer/MainViewerViewController.h"

#include "library/AssetCollection.h"
#include "library/SelectionAssetCollection.h"
#include "ui/base/SplitViewItem.h"
#include "ui/base/TabViewController.h"
#include "ui/presentation/HeaderViewController.h"
#include "viewer/ControlViewController.h"
#include "viewer/ToolbarViewItemGroup.h"
#include "viewer/ViewerSplitViewController.h"

#include <QWidgetAction>

int MainViewerViewController::shownPresentation() const
{
    if (masterShown())
        return m_masterTabs && m_masterTabs->selectedTabViewItemIndex() == 0 ? 0 : 1;
    return m_detailTabs && m_detailTabs->selectedTabViewItemIndex() == 0 ? 2 : 3;
}

bool MainViewerViewController::masterShown() const
{
    return m_mainTabs && m_mainTabs->selectedTabViewItemIndex() == 0;
}

void MainViewerViewController::showPresentation(int index)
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

void MainViewerViewController::showMasterTab(int index)
{
    if (m_masterTabs)
        m_masterTabs->setSelectedTabViewItemIndex(index == 0 ? 0 : 1);
    showMaster();
}

void MainViewerViewController::showSinglePresentation()
{
    if (m_detailTabs)
        m_detailTabs->setSelectedTabViewItemIndex(0);
    showDetail(std::nullopt, true);
}

void MainViewerViewController::showComparePresentation()
{
    if (m_detailTabs && m_detailTabs->tabViewItemCount() > 1) {
        m_detailTabs->setSelectedTabViewItemIndex(1);
        // The map has no place beside two photos; the stored choice stays.
        if (m_controlPane && m_controlPane == m_locationPane)
            setControlViewController(nullptr);
    }
    showDetail(std::nullopt, true);
}

void MainViewerViewController::showMaster()
{
    if (m_mainTabs)
        m_mainTabs->setSelectedTabViewItemIndex(0);
    updateViewModeControls();
    if (!m_splitViewController || !m_header)
        return;
    if (SplitViewItem* item = m_splitViewController->splitViewItemForViewController(m_header))
        item->setCollapsed(false);
    else
        insertHeaderPane();
}

void MainViewerViewController::insertHeaderPane()
{
    if (!m_splitViewController || !m_header || !m_viewerSplitViewItem)
        return;
    const int tabsIndex = m_splitViewController->indexOfSplitViewItem(m_viewerSplitViewItem);
    if (tabsIndex < 0 || m_splitViewController->splitViewItemForViewController(m_header))
        return;
    auto header = SplitViewItem::contentList(m_header);
    header->setMinimumThickness(38);
    header->setHoldingPriority(900);
    header->setCanCollapse(false);
    m_splitViewController->insertSplitViewItem(std::move(header), tabsIndex);
}

void MainViewerViewController::showDetail(std::optional<int> focusIndex, bool noFocus)
{
    if (selectionCount() > 1) {
        giveDetailCollection(std::make_shared<SelectionAssetCollection>(m_assetCollection.get(),
                                                                        noFocus ? std::nullopt : focusIndex));
    } else {
        giveDetailCollection(m_assetCollection);
    }
    if (m_mainTabs)
        m_mainTabs->setSelectedTabViewItemIndex(1);
    updateViewModeControls();
    if (m_splitViewController && m_header) {
        if (SplitViewItem* item = m_splitViewController->splitViewItemForViewController(m_header)) {
            item->setCollapsed(true);
            m_splitViewController->removeSplitViewItem(item);
            m_header->setParent(this);
        }
    }
}

void MainViewerViewController::updateViewModeControls()
{
    const bool master = masterShown();
    if (m_toolbarViewItemGroup)
        m_toolbarViewItemGroup->setSelectedIndex(shownPresentation());
    if (m_toolbarSortMenuItem)
        m_toolbarSortMenuItem->setEnabled(master);
    if (m_toolbarFilterMenuItem)
        m_toolbarFilterMenuItem->setEnabled(master);
}

void MainViewerViewController::selectNext()
{
    if (!m_assetCollection)
        return;
    const auto& selection = m_assetCollection->selectionIndexes();
    if (selection && !selection->isEmpty()) {
        const int next = selection->last() + 1;
        if (next < m_assetCollection->count())
            m_assetCollection->setSelectionIndexes(IndexSet::range(next, 1));
    } else if (m_assetCollection->count() > 0) {
        m_assetCollection->setSelectionIndexes(IndexSet::range(0, 1));
    }
}

void MainViewerViewController::selectAssets(const AssetList& assets)
{
    if (m_assetCollection)
        m_assetCollection->setSelectedAssets(assets);
    showMaster();
}

void MainViewerViewController::showSingle(int index)
{
    if (m_assetCollection)
        m_assetCollection->setSelectionIndexes(IndexSet::range(index, 1));
    showSinglePresentation();
}

void MainViewerViewController::doubleClickPhoto(std::optional<int> clickedIndex)
{
    const int selected = selectionCount();
    if (selected == 0)
        return;
    if (selected == 1)
        showSinglePresentation();
    else
        showDetail(clickedIndex, !clickedIndex.has_value());
}
