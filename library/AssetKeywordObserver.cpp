#include "library/AssetKeywordObserver.h"

#include "library/AssetKeywordLibraryChangeObserver.h"

#include "platform/core/Dispatch.h"

#include <QObject>

namespace {
const std::string kWatcherKey = "morvane.keywordLibraryChangeObserver";
}

std::shared_ptr<AssetKeywordLibraryChangeObserver> keywordLibraryChangeObserver(const PHAsset& asset)
{
    const std::any value = asset.attachedValue(kWatcherKey);
    if (const auto* watcher = std::any_cast<std::shared_ptr<AssetKeywordLibraryChangeObserver>>(&value))
        return *watcher;
    return nullptr;
}

void addKeywordObserver(const PHAsset& asset, QObject* observer)
{
    Q_ASSERT(Dispatch::isMainThread());
    auto watcher = keywordLibraryChangeObserver(asset);
    if (!watcher) {
        const auto shared = std::static_pointer_cast<const PHAsset>(asset.weak_from_this().lock());
        if (!shared)
            return; // a photo object that nothing owns cannot carry a watcher
        watcher = std::make_shared<AssetKeywordLibraryChangeObserver>(shared);
        asset.setAttachedValue(kWatcherKey, watcher);
    }
    watcher->assetKeywordObservers().addObject(observer);
    if (!watcher->assetKeywordObservers().isEmpty())
        watcher->startObserving();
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
