#pragma once

#include <QPointer>

class MainViewerViewController;
class QWidgetAction;
class ToolbarViewItemGroup;

// The toolbar items the viewer supplies to the main window (sort, filter, presentation group) and their enabling
// rules. Made on first request; deleted with the viewer.
class MainViewerToolbarItems {
public:
    explicit MainViewerToolbarItems(MainViewerViewController& viewer);
    ~MainViewerToolbarItems();

    QWidgetAction* toolbarSortMenuItem();
    QWidgetAction* toolbarFilterMenuItem();
    ToolbarViewItemGroup* toolbarViewItemGroup();

    // The presentation group shows the shown presentation; sort and filter work on the master side only.
    void updateViewModeControls();
    // Grid and list need photos, single a selection, compare two photos.
    void updateViewModeEnabling();
    // The filter item is highlighted while a filter is set.
    void applyFilterHighlight();

private:
    MainViewerViewController& m_viewer;
    QPointer<QWidgetAction> m_toolbarSortMenuItem;
    QPointer<QWidgetAction> m_toolbarFilterMenuItem;
    QPointer<ToolbarViewItemGroup> m_toolbarViewItemGroup;
};
