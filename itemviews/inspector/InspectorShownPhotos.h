#pragma once

#include "library/AssetSelection.h"
#include "library/AssetSelectionSummary.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHFetchResult.h"

#include <optional>

// The photos the inspector shows, as its field models read them: the viewer's own objects, their refetch by
// identifier, and for a large selection its positions and the library's summary of them. The inspector alone changes
// them; its collaborators are handed a const reference.
class InspectorShownPhotos {
public:
    // The viewer's selection, as the viewer's own objects (none: no selection list at all).
    const std::optional<AssetList>& assets() const { return m_assets; }
    const PHFetchResult<PHAsset>& fetchResult() const { return m_fetchResult; }
    // The photos of the fetch result (none while there is none).
    const std::optional<AssetList>& fetchedAssets() const { return m_fetchedAssets; }
    const std::optional<AssetSelection>& largeSelection() const { return m_largeSelection; }
    // The library's summary of the large selection, once it arrived.
    const std::optional<AssetSelectionSummary>& summary() const { return m_summary; }
    // The photos an edit applies to: the fetched photos, or every photo of a large selection (made now).
    AssetList editedAssets() const;
    // The photos whose place names the place field shows: the fetched ones, or a large selection's located ones.
    AssetList placedAssets() const;

    void setAssets(const std::optional<AssetList>& assets) { m_assets = assets; }
    void setFetchResult(const PHFetchResult<PHAsset>& result) { m_fetchResult = result; }
    // The fetched photos follow the fetch result.
    void takeFetchedAssets();
    void setLargeSelection(const std::optional<AssetSelection>& selection) { m_largeSelection = selection; }
    void setSummary(const std::optional<AssetSelectionSummary>& summary) { m_summary = summary; }

private:
    std::optional<AssetList> m_assets;
    PHFetchResult<PHAsset> m_fetchResult;
    std::optional<AssetList> m_fetchedAssets;
    std::optional<AssetSelection> m_largeSelection;
    std::optional<AssetSelectionSummary> m_summary;
};
