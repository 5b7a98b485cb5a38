/*
 * Keeps at most one control pane in the viewer's split view and remembers which one. Both panes
 * are made once by registered makers and live on under the viewer while hidden, so toggling only
 * moves them in and out of the split view. The edit commands go through one toggle, which swaps
 * the pane and stores 1 for keywords, 2 for locations or 0 for none; makePanes reads that number
 * back.
 */
#include "viewer/MainViewerControlPanes.h"

#include "library/AssetCollection.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/base/SplitViewItem.h"
#include "ui/presentation/ControlViewController.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ViewerSplitViewController.h"

namespace {

// The maker is a static inside the function, created at the first call, so it can be registered
// before other static objects are set up.
MainViewerControlPanes::ControlPaneMaker& keywordPaneMaker()
{
    static MainViewerControlPanes::ControlPaneMaker maker;
    return maker;
}

MainViewerControlPanes::ControlPaneMaker& locationPaneMaker()
{
    static MainViewerControlPanes::ControlPaneMaker maker;
    return maker;
}

// A registered pane, else a plain one that only carries the pane's state.
ControlViewController* makePane(const MainViewerControlPanes::ControlPaneMaker& maker, MainViewerViewController* viewer,
                                const char* name)
{
    // An unset maker and a maker that returns null both lead to the plain pane, so the callers
    // always get an object.
    ControlViewController* pane = maker ? maker(viewer) : nullptr;
    if (!pane)
        pane = new ControlViewController;
    // A name the maker gave is kept; the default name only fills an empty one.
    if (pane->objectName().isEmpty())
        pane->setObjectName(QString::fromLatin1(name));
    return pane;
}

} // namespace

void MainViewerControlPanes::setKeywordPaneMaker(ControlPaneMaker maker) { keywordPaneMaker() = std::move(maker); }

void MainViewerControlPanes::setLocationPaneMaker(ControlPaneMaker maker) { locationPaneMaker() = std::move(maker); }

MainViewerControlPanes::MainViewerControlPanes(MainViewerViewController& viewer, UserDefaults& defaults)
    : m_viewer(viewer), m_defaults(defaults)
{
}

void MainViewerControlPanes::makePanes()
{
    // The makers are consulted here and not again, so a maker registered later has no effect on
    // panes that already exist.
    m_keywordPane = makePane(keywordPaneMaker(), &m_viewer, "KeywordControlViewController");
    m_keywordPane->setParent(&m_viewer);
    m_keywordPane->setPosition(ControlViewPosition::Bottom);
    m_locationPane = makePane(locationPaneMaker(), &m_viewer, "LocationControlViewController");
    m_locationPane->setParent(&m_viewer);

    switch (MorvaneDefaults(m_defaults).controlView()) {
    case 1:
        setControlViewController(m_keywordPane);
        break;
    case 2:
        setControlViewController(m_locationPane);
        break;
    default:
        setControlViewController(nullptr);
    }
}

void MainViewerControlPanes::setControlViewController(ControlViewController* pane)
{
    // Setting the shown pane again does not take it out; it only makes sure it has an item, for
    // instance when there was no split view the first time.
    if (m_controlPane && m_controlPane == pane) {
        insertControlViewItem();
        return;
    }
    ViewerSplitViewController* split = m_viewer.viewerSplitViewController();
    if (m_controlPane && split)
        if (SplitViewItem* item = split->splitViewItemForViewController(m_controlPane))
            split->removeSplitViewItem(item);
    if (m_controlPane)
        m_controlPane->setParent(&m_viewer); // the split view let go of it; the viewer keeps it for the next toggle
    m_controlPane = pane;
    insertControlViewItem();
}

void MainViewerControlPanes::insertControlViewItem()
{
    ViewerSplitViewController* split = m_viewer.viewerSplitViewController();
    if (!m_controlPane || !split)
        return;
    // An existing item is reused, so this can be called repeatedly without inserting the pane
    // twice.
    if (!split->splitViewItemForViewController(m_controlPane)) {
        auto item = SplitViewItem::make(m_controlPane);
        item->setHoldingPriority(300);
        item->setCanCollapse(true);
        // With two items in the split view, a top pane goes in at index 0 and a bottom pane at
        // index 2, after the last.
        const bool top = m_controlPane->position() == ControlViewPosition::Top;
        split->insertSplitViewItem(std::move(item), top ? 0 : int(split->splitViewItems().size()));
    }
    // This runs on each call, also when the item was already there, so the pane follows what the
    // shown collection accepts.
    m_controlPane->setAcceptsAssetAttributes(m_viewer.acceptsAssetAttributes());
}

void MainViewerControlPanes::toggleControlPane(ControlViewController* pane, int controlViewValue)
{
    MorvaneDefaults defaults(m_defaults);
    // Asking for the pane that is showing hides it: with keywords shown, editKeywords stores 0,
    // while editLocations swaps the panes and stores 2.
    if (m_controlPane == pane || (!m_controlPane && !pane)) {
        setControlViewController(nullptr);
        defaults.setControlView(0);
        return;
    }
    if (!pane)
        return;
    // The pane gets the current selection before it appears, so it does not come up with the
    // photos of an earlier showing.
    pane->setSelection(m_viewer.selection());
    setControlViewController(pane);
    defaults.setControlView(controlViewValue);
}

void MainViewerControlPanes::editKeywords() { toggleControlPane(m_keywordPane, 1); }

void MainViewerControlPanes::editLocations() { toggleControlPane(m_locationPane, 2); }

void MainViewerControlPanes::updateKeywordPaneCollapse()
{
    ViewerSplitViewController* split = m_viewer.viewerSplitViewController();
    // Without a collection there is nothing to judge by, so the pane keeps its present state.
    if (!m_viewer.assetCollection() || !m_keywordPane || !split)
        return;
    if (SplitViewItem* item = split->splitViewItemForViewController(m_keywordPane))
        item->setCollapsed(!m_viewer.acceptsAssetAttributes());
}
