#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchResult.h"
#include "viewer/CollectionStateStore.h"

#include <QStringList>

#include <optional>

class MainViewerPresentations;
class MainViewerViewController;
class UserDefaults;

// The viewer's memory of each collection it has shown: switching collections, and remembering and restoring their
// filter options, selections and presentations. It shows a collection through the viewer and restores its
// presentation through the presentations.
class MainViewerCollectionState {
public:
    MainViewerCollectionState(MainViewerViewController& viewer, MainViewerPresentations& presentations,
                              UserDefaults& defaults);

    CollectionStateStore& store() { return m_states; }
    void saveCollectionState();
    void showCollection(const PHAssetCollectionPtr& collection);
    void loadCollectionStates() { m_states.loadCollectionStates(); }
    void writeCollectionStates() { m_states.writeCollectionStates(); }

private:
    PHFetchResult<PHAsset> fetchRememberedAssets(const QStringList& localIdentifiers) const;
    std::optional<AssetList> fetchAssets(const QStringList& localIdentifiers) const;

    MainViewerViewController& m_viewer;
    MainViewerPresentations& m_presentations;
    CollectionStateStore m_states;
};
