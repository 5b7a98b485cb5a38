#pragma once

#include <functional>

class ControlViewController;
class MainViewerViewController;

// The control pane above or below the viewer's photos: making the keyword and location panes, which one shows, its
// place in the stacked panes, and the toggles that remember the choice under "controlView".
class MainViewerControlPanes {
public:
    using ControlPaneMaker = std::function<ControlViewController*(MainViewerViewController*)>;
    static void setKeywordPaneMaker(ControlPaneMaker maker);
    static void setLocationPaneMaker(ControlPaneMaker maker);

    explicit MainViewerControlPanes(MainViewerViewController& viewer);

    // Makes the keyword and location panes and shows the one the defaults name.
    void makePanes();
    void setControlViewController(ControlViewController* pane);
    void insertControlViewItem();
    void editKeywords();
    void editLocations();
    void updateKeywordPaneCollapse();

private:
    void toggleControlPane(ControlViewController* pane, int controlViewValue);

    MainViewerViewController& m_viewer;
};
