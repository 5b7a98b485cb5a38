#pragma once

#include "library/AssetCollection.h"

#include <optional>
#include <vector>

// A snapshot of another collection's selection, in the order those photos stood in the source, with one photo
// focused. Positions are positions in the snapshot's own order; photos deleted from the library leave it. The
// snapshot keeps runs of positions in a list of the library (the source's own list when it is unfiltered), so that
// a snapshot of a million photos costs what its runs cost and makes an object only for the photos asked for.
class SelectionAssetCollection : public AssetCollection {
    Q_OBJECT
public:
    // Selects the source's photo at `focusIndex` when it is in the snapshot, else the first photo.
    SelectionAssetCollection(const AssetCollection* source, std::optional<int> focusIndex, QObject* parent = nullptr);

    int count() const override { return m_count; }
    // A new list keeps the snapshot's order; photos it does not hold leave the snapshot.
    void setFetchResult(const PHFetchResult<PHAsset>& result) override;
    PHAssetPtr asset(int index) const override;
    std::optional<int> index(const PHAsset& asset) const override;
    AssetSequence assets() const override;

protected:
    // A change carries the selection over by the snapshot's own positions, not by the fetch's order.
    bool positionsFollowFetchResult() const override { return false; }
    std::optional<int> positionAfterChange(const PHFetchResult<PHAsset>& result, const PHAsset& asset) const override;

private:
    // Appends the photos at positions first … first + count − 1 of fetchResult() to the snapshot's order.
    void append(int first, int count = 1);
    void clearOrder();
    // The snapshot's photos as runs of positions in fetchResult(), [begin, end), in the snapshot's order: a whole
    // list selected is one run.
    std::vector<std::pair<int, int>> m_runs;
    // The snapshot position of each run's first photo.
    std::vector<int> m_runStarts;
    int m_count = 0;
    // Whether the runs ascend, so that a position is found by bisection.
    bool m_ascending = true;
};
