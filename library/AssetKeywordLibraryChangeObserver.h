#pragma once

#include "library/WeakObjectTable.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"

#include <memory>

class PHChange;
class AssetKeywordObserverRegistry;

// The keyword watcher of one photo object: while it has observers it holds the photo's keyword list and is known
// to the registry, which hears the library's changes for every watcher at once. Made only by addKeywordObserver.
class AssetKeywordLibraryChangeObserver : public std::enable_shared_from_this<AssetKeywordLibraryChangeObserver> {
public:
    explicit AssetKeywordLibraryChangeObserver(const PHAssetPtr& asset);
    ~AssetKeywordLibraryChangeObserver();
    AssetKeywordLibraryChangeObserver(const AssetKeywordLibraryChangeObserver&) = delete;
    AssetKeywordLibraryChangeObserver& operator=(const AssetKeywordLibraryChangeObserver&) = delete;

    // The photo watched, held weakly: null once the photo object is gone.
    PHAssetPtr asset() const { return m_asset.lock(); }
    WeakObjectTable& assetKeywordObservers() { return m_observers; }
    // The photo's keywords while observing; null otherwise.
    const PHFetchResult<PHKeyword>& keywordFetchResult() const { return m_keywordFetchResult; }

    // Holds the photo's keywords, as just fetched, and joins the registry; nothing when already observing, the photo
    // is gone or there is no list.
    void startObserving(const PHFetchResult<PHKeyword>& keywords);
    // Leaves the registry and drops the keyword list.
    void stopObserving();
    // On the main queue: when the change altered the keyword list, installs the new one and tells the observers.
    void applyChange(const PHChange& change);

private:
    std::weak_ptr<const PHAsset> m_asset;
    WeakObjectTable m_observers;
    PHFetchResult<PHKeyword> m_keywordFetchResult;
    std::shared_ptr<AssetKeywordObserverRegistry> m_registry; // while observing
};
