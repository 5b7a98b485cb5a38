#pragma once

#include <QPointer>

#include <functional>

class ControlViewController;
class MainViewerViewController;
class UserDefaults;

// The control pane above or below the viewer's photos: making the keyword and location panes, which one shows, its
// place in the stacked panes, and the toggles that remember the choice under "controlView". It reads the viewer's
// shown collection, selection and split view.
class MainViewerControlPanes {
public:
    using ControlPaneMaker = std::function<ControlViewController*(MainViewerViewController*)>;
    static void setKeywordPaneMaker(ControlPaneMaker maker);
    static void setLocationPaneMaker(ControlPaneMaker maker);

    MainViewerControlPanes(MainViewerViewController& viewer, UserDefaults& defaults);

    // Makes the keyword and location panes and shows the one the defaults name.
    void makePanes();
    ControlViewController* keywordPane() const { return m_keywordPane; }
    ControlViewController* locationPane() const { return m_locationPane; }
    // The pane shown, if any.
    ControlViewController* shownPane() const { return m_controlPane; }
    void setControlViewController(ControlViewController* pane);
    void insertControlViewItem();
    void editKeywords();
    void editLocations();
    void updateKeywordPaneCollapse();

private:
    void toggleControlPane(ControlViewController* pane, int controlViewValue);

    MainViewerViewController& m_viewer;
    UserDefaults& m_defaults;
    QPointer<ControlViewController> m_keywordPane;
    QPointer<ControlViewController> m_locationPane;
    QPointer<ControlViewController> m_controlPane;
};
