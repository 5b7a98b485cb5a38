#pragma once

#include "library/LibraryTypes.h"
#include "ui/presentation/AssetCollectionViewer.h"

#include <QPointer>

#include <optional>

class MainViewerControlPanes;
class MainViewerViewController;
class TabViewController;
class ViewerPresentationController;

// The viewer's four presentations in their tabs: making them, switching between them, the header pane that follows
// the master side, the collections the two sides show, and the selection moves item views ask for.
// It reads the viewer's shown collection, selection, split view and header, and hides the control pane the compare
// presentation has no room for.
class MainViewerPresentations {
public:
    MainViewerPresentations(MainViewerViewController& viewer, MainViewerControlPanes& controlPanes);

    // Makes the four presentations and the tabs that hold them.
    void makePresentations();

    ViewerPresentationController* grid() const { return m_grid; }
    ViewerPresentationController* list() const { return m_list; }
    ViewerPresentationController* single() const { return m_single; }
    ViewerPresentationController* compare() const { return m_compare; }
    TabViewController* mainTabs() const { return m_mainTabs; }
    TabViewController* masterTabs() const { return m_masterTabs; }
    TabViewController* detailTabs() const { return m_detailTabs; }

    int shownPresentation() const;
    bool masterShown() const;
    void showPresentation(int index);
    void showMasterTab(int index);
    void showSinglePresentation();
    void showComparePresentation();
    void showMaster();
    void showDetail(std::optional<int> focusIndex, bool noFocus);
    void insertHeaderPane();
    // The grid and list presentations show `collection`.
    void giveMasterCollection(const AssetCollectionPtr& collection);
    // The single photo and compare presentations show `collection`.
    void giveDetailCollection(const AssetCollectionPtr& collection);

    void selectNext();
    void selectAssets(const AssetList& assets);
    void showSingle(int index);
    void doubleClickPhoto(std::optional<int> clickedIndex);

private:
    MainViewerViewController& m_viewer;
    MainViewerControlPanes& m_controlPanes;
    QPointer<ViewerPresentationController> m_grid;
    QPointer<ViewerPresentationController> m_list;
    QPointer<ViewerPresentationController> m_single;
    QPointer<ViewerPresentationController> m_compare;
    QPointer<TabViewController> m_mainTabs;
    QPointer<TabViewController> m_masterTabs;
    QPointer<TabViewController> m_detailTabs;
};
