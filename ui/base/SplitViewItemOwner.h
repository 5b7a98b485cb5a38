#pragma once

class SplitViewItem;

// What an item asks of the split view it is in: its collapsed state, and to follow its changed settings.
class SplitViewItemOwner {
public:
    virtual bool itemIsCollapsed(const SplitViewItem* item) const = 0;
    virtual void setItemCollapsed(SplitViewItem* item, bool collapsed) = 0;
    // The item's minimum thickness or collapsibility changed.
    virtual void applySettings(SplitViewItem* item) = 0;
    // An item's holding priority changed.
    virtual void updateStretchFactors() = 0;

protected:
    ~SplitViewItemOwner() = default;
};
