#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <memory>
#include <unordered_map>

class AssetKeywordLibraryChangeObserver;

// The one library observer behind every keyword watcher of a library: however many photos are watched, the
// library tells one object. On the library's thread it finds the watchers whose photo or keywords the change
// touched (set look-ups, no fetch for the others) and, only when some keyword list changed, hands the change to
// them synchronously on the main queue. It is registered with the library while it has watchers.
class AssetKeywordObserverRegistry final : public PHPhotoLibraryChangeObserver,
                                          public std::enable_shared_from_this<AssetKeywordObserverRegistry> {
public:
    // A watcher joins the registry of its library with its photo and keyword list; the library's registry is made
    // and registered with the library for its first watcher. Any thread.
    static std::shared_ptr<AssetKeywordObserverRegistry> join(const PHPhotoLibraryPtr& library,
                                                              const std::shared_ptr<AssetKeywordLibraryChangeObserver>& watcher,
                                                              const PHAssetPtr& asset, const PHFetchResult<PHKeyword>& keywords);
    // A watcher's keyword list was replaced.
    void update(const AssetKeywordLibraryChangeObserver* watcher, const PHFetchResult<PHKeyword>& keywords);
    // A watcher leaves; when the last one leaves, the registry leaves its library. Any thread.
    void leave(const AssetKeywordLibraryChangeObserver* watcher);

    // How many registries (library observers) exist now, for every library together, and their watchers.
    static int registryCount();
    static int watcherCount();

    explicit AssetKeywordObserverRegistry(const PHPhotoLibraryPtr& library) : m_library(library) { }

    // On the library's notification thread.
    void photoLibraryDidChange(const PHChange& change) override;

private:
    struct Entry {
        std::weak_ptr<AssetKeywordLibraryChangeObserver> watcher;
        std::weak_ptr<const PHAsset> asset;
        PHFetchResult<PHKeyword> keywords;
    };

    // Guarded by one mutex for every registry.
    std::weak_ptr<PHPhotoLibrary> m_library;
    std::unordered_map<const AssetKeywordLibraryChangeObserver*, Entry> m_entries;
};
