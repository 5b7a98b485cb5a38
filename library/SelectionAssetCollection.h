#pragma once

#include "library/AssetCollection.h"

#include <QStringList>

#include <optional>
#include <vector>

// A snapshot of another collection's selection, in the order those photos stood in the source, with one photo
// focused. Positions are positions in the snapshot's own order; photos deleted from the library leave it.
class SelectionAssetCollection : public AssetCollection {
    Q_OBJECT
public:
    // Selects the source's photo at `focusIndex` when it is in the snapshot, else the first photo.
    SelectionAssetCollection(const AssetCollection* source, std::optional<int> focusIndex, QObject* parent = nullptr);

    const std::optional<QStringList>& localIdentifiers() const { return m_localIdentifiers; }
    const std::optional<std::vector<PHAssetPtr>>& localAssets() const { return m_localAssets; }

    void setFetchResult(const PHFetchResult<PHAsset>& result) override;
    PHAssetPtr asset(int index) const override;
    std::optional<int> index(const PHAsset& asset) const override;
    AssetSequence assets() const override;

protected:
    // A change carries the selection over by the snapshot's own positions, not by the fetch's order.
    bool positionsFollowFetchResult() const override { return false; }
    std::optional<int> positionAfterChange(const PHFetchResult<PHAsset>& result, const PHAsset& asset) const override;

private:
    std::optional<QStringList> m_localIdentifiers;
    std::optional<std::vector<PHAssetPtr>> m_localAssets;
};
