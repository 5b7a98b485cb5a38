#pragma once

#include "library/LibraryTypes.h"
#include "ui/presentation/AssetCollectionViewer.h"

#include <optional>

class MainViewerViewController;

// The viewer's four presentations in their tabs: making them, switching between them, the header pane that follows
// the master side, the collection the detail side shows, and the selection moves item views ask for.
class MainViewerPresentations {
public:
    explicit MainViewerPresentations(MainViewerViewController& viewer);

    // Makes the four presentations and the tabs that hold them.
    void makePresentations();

    int shownPresentation() const;
    bool masterShown() const;
    void showPresentation(int index);
    void showMasterTab(int index);
    void showSinglePresentation();
    void showComparePresentation();
    void showMaster();
    void showDetail(std::optional<int> focusIndex, bool noFocus);
    void insertHeaderPane();
    // The single photo and compare presentations show `collection`.
    void giveDetailCollection(const AssetCollectionPtr& collection);

    void selectNext();
    void selectAssets(const AssetList& assets);
    void showSingle(int index);
    void doubleClickPhoto(std::optional<int> clickedIndex);

private:
    MainViewerViewController& m_viewer;
};
