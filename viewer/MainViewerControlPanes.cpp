// The control pane above or below the viewer's photos: which one shows, its place in the stacked panes, and the
// toggles that remember the choice under "controlView".
#include "viewer/MainViewerViewController.h"

#include "library/AssetCollection.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/base/SplitViewItem.h"
#include "viewer/ControlViewController.h"
#include "viewer/ViewerSplitViewController.h"

void MainViewerViewController::setControlViewController(ControlViewController* pane)
{
    if (m_controlPane && m_controlPane == pane) {
        insertControlViewItem();
        return;
    }
    if (m_controlPane && m_splitViewController)
        if (SplitViewItem* item = m_splitViewController->splitViewItemForViewController(m_controlPane))
            m_splitViewController->removeSplitViewItem(item);
    if (m_controlPane)
        m_controlPane->setParent(this); // the split view let go of it; the viewer keeps it for the next toggle
    m_controlPane = pane;
    insertControlViewItem();
}

void MainViewerViewController::insertControlViewItem()
{
    if (!m_controlPane || !m_splitViewController)
        return;
    if (!m_splitViewController->splitViewItemForViewController(m_controlPane)) {
        auto item = SplitViewItem::make(m_controlPane);
        item->setHoldingPriority(300);
        item->setCanCollapse(true);
        const bool top = m_controlPane->position() == ControlViewPosition::Top;
        m_splitViewController->insertSplitViewItem(std::move(item),
                                                   top ? 0 : int(m_splitViewController->splitViewItems().size()));
    }
    m_controlPane->setAcceptsAssetAttributes(acceptsAssetAttributes());
}

void MainViewerViewController::toggleControlPane(ControlViewController* pane, int controlViewValue)
{
    MorvaneDefaults defaults(*m_defaults);
    if (m_controlPane == pane || (!m_controlPane && !pane)) {
        setControlViewController(nullptr);
        defaults.setControlView(0);
        return;
    }
    if (!pane)
        return;
    pane->setAssets(m_selectedAssets);
    setControlViewController(pane);
    defaults.setControlView(controlViewValue);
}

void MainViewerViewController::editKeywords() { toggleControlPane(m_keywordPane, 1); }

void MainViewerViewController::editLocations() { toggleControlPane(m_locationPane, 2); }

void MainViewerViewController::updateKeywordPaneCollapse()
{
    if (!m_assetCollection || !m_keywordPane || !m_splitViewController)
        return;
    if (SplitViewItem* item = m_splitViewController->splitViewItemForViewController(m_keywordPane))
        item->setCollapsed(!m_assetCollection->acceptsAssetAttributes());
}
