#pragma once

#include <QPointer>

class MainViewerMenus;
class MainViewerPresentations;
class MainViewerViewController;
class QWidgetAction;
class ToolbarViewItemGroup;

// The toolbar items the viewer supplies to the main window (sort, filter, presentation group) and their enabling
// rules. Made on first request; deleted with the viewer. It reads the viewer's shown collection and selection, the
// sort and filter menus and which presentation is shown, and sends the presentation group's choice to the viewer.
class MainViewerToolbarItems {
public:
    MainViewerToolbarItems(MainViewerViewController& viewer, const MainViewerMenus& menus,
                           const MainViewerPresentations& presentations);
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
    const MainViewerMenus& m_menus;
    const MainViewerPresentations& m_presentations;
    QPointer<QWidgetAction> m_toolbarSortMenuItem;
    QPointer<QWidgetAction> m_toolbarFilterMenuItem;
    QPointer<ToolbarViewItemGroup> m_toolbarViewItemGroup;
};
