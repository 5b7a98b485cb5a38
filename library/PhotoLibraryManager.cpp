#include "library/PhotoLibraryManager.h"

#include "library/LibraryStrings.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"

#include <atomic>

namespace {

// The cached library: written once on the manager queue, then read by any thread without the queue. The holder
// keeps it alive for the process; the pointer publishes it.
PHPhotoLibraryPtr& cachedLibraryHolder()
{
    static PHPhotoLibraryPtr holder;
    return holder;
}
std::atomic<PHPhotoLibrary*> cachedLibrary{nullptr};

PHPhotoLibraryPtr cached()
{
    PHPhotoLibrary* library = cachedLibrary.load(std::memory_order_acquire);
    return library ? library->shared_from_this() : nullptr;
}

} // namespace

SerialQueue& PhotoLibraryManager::managerQueue()
{
    // Lives as long as the process: stopping it at exit would wait on an event loop that no longer runs.
    static SerialQueue* queue = new SerialQueue(QString::fromLatin1(LibraryStrings::kManagerQueueLabel));
    return *queue;
}

bool PhotoLibraryManager::isOnManagerQueue()
{
    return managerQueue().isCurrent();
}

PHPhotoLibraryPtr PhotoLibraryManager::photoLibrary()
{
    if (PHPhotoLibraryPtr library = cached())
        return library;
    if (isOnManagerQueue())
        return openPhotoLibrary();
    PHPhotoLibraryPtr opened;
    managerQueue().sync([&opened] { opened = openPhotoLibrary(); });
    return opened;
}

PHPhotoLibraryPtr PhotoLibraryManager::openPhotoLibrary()
{
    if (!isOnManagerQueue())
        return photoLibrary();
    if (PHPhotoLibraryPtr library = cached())
        return library;
    PHPhotoLibraryPtr library = choosePhotoLibrary();
    if (!library)
        return nullptr;
    cachedLibraryHolder() = library;
    cachedLibrary.store(library.get(), std::memory_order_release);
    return library;
}

std::optional<QUrl> PhotoLibraryManager::photoLibraryURL()
{
    return readPhotosLibraryURL();
}

void PhotoLibraryManager::performOnManagerQueue(std::function<void()> closure)
{
    managerQueue().async([closure = std::move(closure)]() mutable {
        openPhotoLibrary();
        Dispatch::runOnMain(std::move(closure));
    });
}

PHFetchOptions PhotoLibraryManager::makeFetchOptions()
{
    return PHFetchOptions(photoLibrary());
}
