#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHFetchResult.h"

#include <QPointer>

#include <memory>
#include <mutex>

class AssetCollection;

// What a collection registers with the library (the library holds it weakly; the collection owns it). It hands
// each change to the collection on the main queue, holding the collection weakly and the change strongly.
class AssetCollectionLibraryObserver final : public PHPhotoLibraryChangeObserver,
                                            public std::enable_shared_from_this<AssetCollectionLibraryObserver> {
public:
    explicit AssetCollectionLibraryObserver(AssetCollection* collection) : m_collection(collection) { }

    // On the library's notification thread.
    void photoLibraryDidChange(const PHChange& change) override;
    // Any thread: the change details of the list now shown, and the new list's position index, worked out ahead.
    void prepare(const PHChange& change);

    // The collection's list as the notification thread may read it: it works the change details out there, so
    // that the main queue finds them ready.
    void setObservedResult(const PHFetchResult<PHAsset>& result);

private:
    QPointer<AssetCollection> m_collection; // read on the main thread only
    std::mutex m_mutex;
    PHFetchResult<PHAsset> m_observedResult;
};
