#include "library/AssetCollectionLibraryObserver.h"

#include "library/AssetCollection.h"

#include "platform/core/Dispatch.h"

void AssetCollectionLibraryObserver::setObservedResult(const PHFetchResult<PHAsset>& result)
{
    std::lock_guard lock(m_mutex);
    m_observedResult = result;
}

void AssetCollectionLibraryObserver::photoLibraryDidChange(const PHChange& change)
{
    // A deliberate speed choice: the change details (a refetch and a diff, the costly part with large libraries)
    // are worked out here on the engine's notification thread, before the hop, so the main thread only applies
    // them. The change keeps what it worked out, and the main-thread step asks it for the same result again.
    prepare(change);
    Dispatch::runOnMain([weak = weak_from_this(), change] {
        const auto self = weak.lock();
        if (!self || !self->m_collection)
            return;
        self->m_collection->applyLibraryChange(change);
    });
}

void AssetCollectionLibraryObserver::prepare(const PHChange& change)
{
    PHFetchResult<PHAsset> observed;
    {
        std::lock_guard lock(m_mutex);
        observed = m_observedResult;
    }
    // The change keeps the details it works out; the new list's position index is built here as well (when it was
    // not carried over), by finding in it a photo the old list has made already, not by making the new list's.
    if (auto details = change.changeDetails(observed)) {
        const PHFetchResult<PHAsset> after = details->fetchResultAfterChanges();
        if (auto first = observed.firstObject())
            after.indexOf(*first);
    }
}
