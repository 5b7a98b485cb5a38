#pragma once

#include "library/AssetCollection.h"
#include "library/CollectionFilterOptions.h"

#include <optional>

class PHChange;

// A collection whose list comes from a library fetch shaped by filter options. The viewer changes the options in
// place and calls reload().
class FetchedAssetCollection : public AssetCollection {
    Q_OBJECT
public:
    // The key under which the viewer remembers this collection's state; none without a collection.
    const std::optional<QString>& identifier() const { return m_identifier; }

    virtual const CollectionFilterOptions& filterOptions() const { return m_filterOptions; }
    virtual CollectionFilterOptions& filterOptions() { return m_filterOptions; }
    virtual void setFilterOptions(const CollectionFilterOptions& options) { m_filterOptions = options; }

    // Replaces the whole list by a new fetch (the selection becomes absent) and tells every observer, without
    // change details.
    virtual void reload();
    // The fetch of the current filter options: the whole library, filtered and sorted.
    virtual PHFetchResult<PHAsset> fetch() const;
    // A fresh fetch when a change without details for the list touched what it shows or filters on: the title
    // record of a shown photo, or a keyword the filter names (star ratings included); else none.
    PHFetchResult<PHAsset> refetchedResult(const PHChange& change) override;
    // Reads the list again, keeping the selection's photos, and tells every observer without change details.
    void observingStartedLate() override;

protected:
    FetchedAssetCollection(std::optional<QString> identifier, CollectionFilterOptions options, QObject* parent = nullptr);

private:
    std::optional<QString> m_identifier;
    CollectionFilterOptions m_filterOptions;
};
