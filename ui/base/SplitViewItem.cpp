/*
 * Holds one pane's settings and passes changes to the split view it sits in through m_owner.
 * Without an owner the setters just store the value, and the split view applies it on insertion.
 * The owner is a plain pointer, so a split view must clear it before it goes away.
 */
#include "ui/base/SplitViewItem.h"

#include "ui/base/SplitViewItemOwner.h"

SplitViewItem::SplitViewItem(PlatformViewController* controller, Behavior behavior)
    : m_controller(controller)
    , m_behavior(behavior)
{
}

std::unique_ptr<SplitViewItem> SplitViewItem::make(PlatformViewController* controller)
{
    return std::unique_ptr<SplitViewItem>(new SplitViewItem(controller, Behavior::Default));
}

std::unique_ptr<SplitViewItem> SplitViewItem::sidebar(PlatformViewController* controller)
{
    // Collapsible from the start, unlike the other two kinds; otherwise setCollapsed(true) would
    // be ignored and the sidebar command could not hide it.
    auto item = std::unique_ptr<SplitViewItem>(new SplitViewItem(controller, Behavior::Sidebar));
    item->m_canCollapse = true;
    return item;
}

std::unique_ptr<SplitViewItem> SplitViewItem::contentList(PlatformViewController* controller)
{
    return std::unique_ptr<SplitViewItem>(new SplitViewItem(controller, Behavior::ContentList));
}

void SplitViewItem::setMinimumThickness(int thickness)
{
    m_minimumThickness = thickness;
    if (m_owner)
        m_owner->applySettings(this);
}

void SplitViewItem::setHoldingPriority(float priority)
{
    m_holdingPriority = priority;
    if (m_owner)
        m_owner->updateStretchFactors();
}

void SplitViewItem::setCanCollapse(bool canCollapse)
{
    m_canCollapse = canCollapse;
    if (m_owner)
        m_owner->applySettings(this);
}

bool SplitViewItem::isCollapsed() const
{
    return m_owner ? m_owner->itemIsCollapsed(this) : m_collapsedBeforeInsertion;
}

// Collapsing needs canCollapse, while expanding is let through regardless. Outside a split view
// the wish is kept for insertion.
void SplitViewItem::setCollapsed(bool collapsed)
{
    if (collapsed && !m_canCollapse)
        return;
    if (m_owner)
        m_owner->setItemCollapsed(this, collapsed);
    else
        m_collapsedBeforeInsertion = collapsed;
}
