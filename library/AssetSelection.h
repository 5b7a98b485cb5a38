#pragma once

#include "library/IndexSet.h"
#include "library/LibraryTypes.h"

#include "platform/photos/PHAssetSubset.h"
#include "platform/photos/PHFetchResult.h"

#include <QStringList>

#include <memory>

// The photos a view regards as selected: positions in a fetch result kept as an index set, so that selecting a
// million photos costs what selecting one does. Photo objects are made only when asked for: the first few, or all
// of them once (shared by every copy, freed with the last). A selection may also be a list of photos already made
// (the detail presentations' own). Copies are cheap; main thread, except that copies may be read on any thread.
class AssetSelection {
public:
    // Up to this many photos (1,000), views work with the photo objects; a larger selection is asked about through
    // the library's queries (AssetSelectionSummary). Tests lower it to take the large path with a few photos.
    static int objectLimit();
    static void setObjectLimitForTesting(int limit);
    // Whether the selection is to be asked about through the library's queries.
    bool isLarge() const { return hasPositions() && count() > objectLimit(); }

    AssetSelection();
    explicit AssetSelection(AssetList assets);
    AssetSelection(PHFetchResult<PHAsset> result, IndexSet positions);

    int count() const;
    bool isEmpty() const { return count() == 0; }
    // Positions in a fetch result (else a list of photos).
    bool hasPositions() const;
    // The fetch result and the positions; null and empty for a list.
    const PHFetchResult<PHAsset>& fetchResult() const;
    const IndexSet& positions() const;

    // The photo at the lowest position; null when empty.
    PHAssetPtr firstAsset() const;
    // The photos at the `limit` lowest positions, in position order.
    AssetList firstAssets(int limit) const;
    // Every photo, in position order: made on the first call.
    const AssetList& assets() const;
    // The photos as one subset of their fetch result, for questions the library answers without objects; empty for
    // a list.
    PHAssetSubset subset() const;
    // The photos' local identifiers in position order, read without making photo objects when positional.
    QStringList localIdentifiers() const;

    // The same photos: the same positions of the same fetch result, or the same identifiers in the same order.
    bool isSame(const AssetSelection& other) const;

private:
    struct Data;
    std::shared_ptr<Data> m_data;
};
