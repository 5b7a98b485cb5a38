/*
 * Keeps one photo's keyword list current and passes its changes on. Observing starts by storing a
 * fetched list and joining the registry, which later calls applyChange. A change is compared with
 * the stored list, the new list replaces it here and in the registry, and then the observers are
 * told. A non-null list marks the watcher as observing.
 */
#include "library/AssetKeywordLibraryChangeObserver.h"

#include "library/AssetCollectionSupport.h"
#include "library/AssetKeywordObserver.h"
#include "library/AssetKeywordObserverRegistry.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHChange.h"

AssetKeywordLibraryChangeObserver::AssetKeywordLibraryChangeObserver(const PHAssetPtr& asset) : m_asset(asset) { }

AssetKeywordLibraryChangeObserver::~AssetKeywordLibraryChangeObserver()
{
    // The photo object went away with observers left: the registry forgets this watcher.
    if (m_registry)
        m_registry->leave(this);
}

void AssetKeywordLibraryChangeObserver::startObserving(const PHFetchResult<PHKeyword>& keywords)
{
    const PHAssetPtr asset = m_asset.lock();
    if (!asset || !m_keywordFetchResult.isNull() || keywords.isNull())
        return;
    m_keywordFetchResult = keywords;
    // shared_from_this() needs a shared_ptr that already owns the watcher, so this cannot run from
    // the constructor.
    m_registry = AssetKeywordObserverRegistry::join(AssetCollectionSupport::photoLibrary(), shared_from_this(), asset,
                                                    m_keywordFetchResult);
}

void AssetKeywordLibraryChangeObserver::stopObserving()
{
    if (m_registry)
        m_registry->leave(this);
    m_registry.reset();
    m_keywordFetchResult = {};
}

void AssetKeywordLibraryChangeObserver::applyChange(const PHChange& change)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_keywordFetchResult.isNull())
        return;
    const auto details = change.changeDetails(m_keywordFetchResult);
    if (!details)
        return;
    m_keywordFetchResult = details->fetchResultAfterChanges();
    // The registry compares the next change with its own copy, which must therefore follow this
    // one.
    if (m_registry)
        m_registry->update(this, m_keywordFetchResult);
    const PHAssetPtr asset = m_asset.lock();
    if (!asset)
        return;
    const auto keepAlive = shared_from_this(); // an observer may remove itself, and with it this watcher
    // The cast goes across from QObject to the interface; objects that do not implement it are
    // passed over.
    for (QObject* object : m_observers.allObjects())
        if (auto* observer = dynamic_cast<AssetKeywordObserver*>(object))
            observer->assetKeywordsDidChange(asset, *details);
}
