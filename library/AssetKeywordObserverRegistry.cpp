/*
 * Keeps one registry per library and sends that library's changes to the keyword watchers
 * concerned. join and leave keep the map and the entries in step under a single mutex, registering
 * with the library for the first watcher and unregistering after the last. A change is sorted out
 * on the library's thread against copied entries, then applied on the main queue, where a
 * watcher's new list comes back through update.
 */
#include "library/AssetKeywordObserverRegistry.h"

#include "library/AssetKeywordLibraryChangeObserver.h"

#include "platform/core/Dispatch.h"

#include <mutex>

namespace {

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Registries by library. The weak library in each tells a reused address from the same library.
std::unordered_map<const PHPhotoLibrary*, std::shared_ptr<AssetKeywordObserverRegistry>>& registries()
{
    static std::unordered_map<const PHPhotoLibrary*, std::shared_ptr<AssetKeywordObserverRegistry>> map;
    return map;
}

} // namespace

std::shared_ptr<AssetKeywordObserverRegistry>
AssetKeywordObserverRegistry::join(const PHPhotoLibraryPtr& library,
                                   const std::shared_ptr<AssetKeywordLibraryChangeObserver>& watcher,
                                   const PHAssetPtr& asset, const PHFetchResult<PHKeyword>& keywords)
{
    if (!library || !watcher)
        return nullptr;
    std::lock_guard lock(registryMutex());
    auto& registry = registries()[library.get()];
    // A new library can get the address of one that is gone; the old registry's weak pointer then
    // no longer matches, and a fresh registry takes over the slot.
    if (!registry || registry->m_library.lock() != library) {
        registry = std::make_shared<AssetKeywordObserverRegistry>(library);
        library->registerChangeObserver(registry);
    }
    registry->m_entries[watcher.get()] = Entry{watcher, asset, keywords};
    return registry;
}

void AssetKeywordObserverRegistry::update(const AssetKeywordLibraryChangeObserver* watcher,
                                          const PHFetchResult<PHKeyword>& keywords)
{
    std::lock_guard lock(registryMutex());
    // Looked up with find, not operator[], so that an update from a watcher that has left does not
    // bring its entry back.
    auto found = m_entries.find(watcher);
    if (found != m_entries.end())
        found->second.keywords = keywords;
}

void AssetKeywordObserverRegistry::leave(const AssetKeywordLibraryChangeObserver* watcher)
{
    std::shared_ptr<AssetKeywordObserverRegistry> self = shared_from_this(); // released after the lock
    std::lock_guard lock(registryMutex());
    m_entries.erase(watcher);
    if (!m_entries.empty())
        return;
    const PHPhotoLibraryPtr library = m_library.lock();
    if (library)
        library->unregisterChangeObserver(this);
    auto& map = registries();
    // Searched by registry, not by library address: the library may be gone, and its address may
    // already lead to another registry, which must stay.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second.get() == this) {
            map.erase(it);
            break;
        }
    }
}

int AssetKeywordObserverRegistry::registryCount()
{
    std::lock_guard lock(registryMutex());
    return int(registries().size());
}

int AssetKeywordObserverRegistry::watcherCount()
{
    std::lock_guard lock(registryMutex());
    int count = 0;
    for (const auto& [library, registry] : registries())
        count += int(registry->m_entries.size());
    return count;
}

void AssetKeywordObserverRegistry::photoLibraryDidChange(const PHChange& change)
{
    std::vector<Entry> entries;
    {
        std::lock_guard lock(registryMutex());
        entries.reserve(m_entries.size());
        for (const auto& [key, entry] : m_entries)
            entries.push_back(entry);
    }
    // Photos are held here only for the look-ups; they are let go on the main thread, where their watchers live.
    std::vector<PHAssetPtr> held;
    std::vector<std::weak_ptr<AssetKeywordLibraryChangeObserver>> affected;
    for (const Entry& entry : entries) {
        PHAssetPtr asset = entry.asset.lock();
        if (!asset)
            continue;
        // This may become the last reference to the photo; dropping it here would destroy the
        // photo, and the watcher attached to it, off the main thread.
        held.push_back(asset);
        if (entry.keywords.isNull())
            continue;
        bool touched = change.changeDetailsForObject(asset).has_value();
        if (!touched) {
            // When the photo itself has no details, its keywords are asked in turn up to the first
            // hit: if the second of five is touched, the last three are not looked up.
            entry.keywords.enumerateObjects([&](const PHKeywordPtr& keyword, int, bool& stop) {
                touched = stop = change.changeDetailsForObject(keyword).has_value();
            });
        }
        // Working the details out here leaves them ready for the main queue.
        if (touched && change.changeDetails(entry.keywords))
            affected.push_back(entry.watcher);
    }
    entries.clear();
    if (affected.empty()) {
        if (!held.empty())
            Dispatch::runOnMain([held = std::move(held)] {});
        return;
    }
    // The library's thread waits while the watchers take the change on the main queue.
    Dispatch::runOnMainSync([&] {
        // The registry mutex must be free by now: applyChange calls update, which locks it on the
        // main thread while this thread waits, and holding it here would deadlock.
        for (const auto& weak : affected)
            if (const auto watcher = weak.lock())
                watcher->applyChange(change);
        affected.clear();
        // Cleared inside the block, since the vector belongs to the waiting thread and would
        // otherwise release the photos there.
        held.clear();
    });
}
