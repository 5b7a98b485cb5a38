#pragma once

#include "library/FetchedAssetCollection.h"

#include "platform/photos/PHAssetCollection.h"

// The collection of one library collection (an album, a smart album, a shared album, or the sidebar's transient
// collections), in the collection's own order under filter options. The options' sort descriptors do not apply.
class CollectionAssetCollection : public FetchedAssetCollection {
    Q_OBJECT
public:
    // Fetches at once. Shared albums accept no attribute edits, and show clean titles only when owned.
    CollectionAssetCollection(PHAssetCollectionPtr collection, CollectionFilterOptions options, QObject* parent = nullptr);

    const PHAssetCollectionPtr& collection() const { return m_collection; }
    // Whether photos may be added: for shared albums only when this user may contribute.
    bool canAddAssets() const { return m_canAddAssets; }

    // Without a collection the list is absent.
    PHFetchResult<PHAsset> fetch() const override;
    // Takes the library's new state of the collection itself (a rename, its undo and redo). Once the collection
    // is deleted the list stays as it was last shown.
    bool applyObjectChange(const PHChange& change) override;

signals:
    // collection() was replaced by its state after a library change.
    void collectionObjectChanged();

private:
    PHAssetCollectionPtr m_collection;
    bool m_canAddAssets = true;
    bool m_collectionDeleted = false;
};

// The library collection a shown collection presents: its album (or smart album) when it is a
// CollectionAssetCollection with one, else null.
PHAssetCollectionPtr albumOf(const AssetCollection* collection);
