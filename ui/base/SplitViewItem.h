#pragma once

#include <QPointer>

#include "ui/base/PlatformViewController.h"

class SplitViewItemOwner;

// One pane of a split view controller, with the platform's item settings. The controller owns its items.
class SplitViewItem {
public:
    enum class Behavior { Default, Sidebar, ContentList };

    static std::unique_ptr<SplitViewItem> make(PlatformViewController* controller);
    static std::unique_ptr<SplitViewItem> sidebar(PlatformViewController* controller);
    static std::unique_ptr<SplitViewItem> contentList(PlatformViewController* controller);

    PlatformViewController* viewController() const { return m_controller; }
    Behavior behavior() const { return m_behavior; }

    // The pane's least width (height in a vertical split); -1 leaves it to the pane's own view.
    int minimumThickness() const { return m_minimumThickness; }
    void setMinimumThickness(int thickness);
    // The pane with the lowest priority grows first when the split view grows.
    float holdingPriority() const { return m_holdingPriority; }
    void setHoldingPriority(float priority);
    bool canCollapse() const { return m_canCollapse; }
    void setCanCollapse(bool canCollapse);
    bool isCollapsed() const;
    void setCollapsed(bool collapsed);
    bool allowsFullHeightLayout() const { return m_allowsFullHeightLayout; }
    void setAllowsFullHeightLayout(bool allows) { m_allowsFullHeightLayout = allows; }

    // The split view the item is in tells it so (none: out of it again).
    void setOwner(SplitViewItemOwner* owner) { m_owner = owner; }
    // Collapsed while in no split view: the split view collapses it when it is added.
    bool collapsedBeforeInsertion() const { return m_collapsedBeforeInsertion; }
    // The pane's size before it was collapsed, given back when it expands; the split view keeps it.
    int sizeBeforeCollapse() const { return m_sizeBeforeCollapse; }
    void setSizeBeforeCollapse(int size) { m_sizeBeforeCollapse = size; }

private:
    SplitViewItem(PlatformViewController* controller, Behavior behavior);

    QPointer<PlatformViewController> m_controller;
    Behavior m_behavior;
    int m_minimumThickness = -1;
    float m_holdingPriority = 250;
    bool m_canCollapse = false;
    bool m_collapsedBeforeInsertion = false;
    bool m_allowsFullHeightLayout = false;
    int m_sizeBeforeCollapse = 0;
    SplitViewItemOwner* m_owner = nullptr;
};
