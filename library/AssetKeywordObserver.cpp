/*
 * Attaches keyword watchers to photo objects and takes them off again. Adding finds or makes the
 * watcher of each photo, puts the observer into its table, then fetches the missing keyword lists
 * in a single call and starts those watchers. Removing the last observer stops the watcher and
 * detaches it.
 */
#include "library/AssetKeywordObserver.h"

#include "library/AssetCollectionSupport.h"
#include "library/AssetKeywordLibraryChangeObserver.h"

#include "platform/core/Dispatch.h"

#include <QObject>

namespace {
const std::string kWatcherKey = "morvane.keywordLibraryChangeObserver";
}

std::shared_ptr<AssetKeywordLibraryChangeObserver> keywordLibraryChangeObserver(const PHAsset& asset)
{
    const std::any value = asset.attachedValue(kWatcherKey);
    // The pointer form of any_cast yields null instead of throwing when nothing is attached or the
    // value has another type.
    if (const auto* watcher = std::any_cast<std::shared_ptr<AssetKeywordLibraryChangeObserver>>(&value))
        return *watcher;
    return nullptr;
}

void addKeywordObserver(const PHAsset& asset, QObject* observer)
{
    // lock() gives null for a photo object that no shared_ptr owns, and the list overload skips
    // null entries.
    addKeywordObserver({std::static_pointer_cast<const PHAsset>(asset.weak_from_this().lock())}, observer);
}

void addKeywordObserver(const std::vector<PHAssetPtr>& assets, QObject* observer)
{
    Q_ASSERT(Dispatch::isMainThread());
    std::vector<std::shared_ptr<AssetKeywordLibraryChangeObserver>> starting;
    std::vector<PHAssetPtr> photos;
    for (const PHAssetPtr& asset : assets) {
        if (!asset)
            continue; // a photo object that nothing owns cannot carry a watcher
        auto watcher = keywordLibraryChangeObserver(*asset);
        if (!watcher) {
            watcher = std::make_shared<AssetKeywordLibraryChangeObserver>(asset);
            // The photo owns its watcher while the watcher holds the photo weakly, so the two form
            // no ownership cycle.
            asset->setAttachedValue(kWatcherKey, watcher);
        }
        watcher->assetKeywordObservers().addObject(observer);
        if (!watcher->assetKeywordObservers().isEmpty() && watcher->keywordFetchResult().isNull()) {
            // Both vectors grow together, so that keywords[i] belongs to starting[i]. With three
            // photos of which the second is already observed, they hold the first and third, at 0
            // and 1.
            starting.push_back(std::move(watcher));
            photos.push_back(asset);
        }
    }
    if (starting.empty())
        return;
    const std::vector<PHFetchResult<PHKeyword>> keywords =
        PHKeyword::fetchKeywordsForAssets(photos, AssetCollectionSupport::makeFetchOptions());
    for (size_t i = 0; i < starting.size() && i < keywords.size(); ++i)
        starting[i]->startObserving(keywords[i]);
}

void removeKeywordObserver(const PHAsset& asset, QObject* observer)
{
    Q_ASSERT(Dispatch::isMainThread());
    const auto watcher = keywordLibraryChangeObserver(asset);
    if (!watcher)
        return;
    watcher->assetKeywordObservers().removeObject(observer);
    if (watcher->assetKeywordObservers().isEmpty()) {
        watcher->stopObserving();
        asset.removeAttachedValue(kWatcherKey);
    }
}
