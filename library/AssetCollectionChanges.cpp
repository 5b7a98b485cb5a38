#include "library/AssetCollection.h"

#include "library/AssetCollectionLibraryObserver.h"
#include "library/AssetCollectionSupport.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QGuiApplication>
#include <QPointer>

namespace {

bool hasFullAccess()
{
    // Limited access does not count.
    return PHPhotoLibrary::authorizationStatus(PHAccessLevel::ReadWrite) == PHAuthorizationStatus::Authorized;
}

} // namespace

void AssetCollection::startObservingWhenAuthorized()
{
    if (hasFullAccess()) {
        startObservingLibrary();
        return;
    }
    if (!qGuiApp)
        return;
    m_activationWatch = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive || !hasFullAccess())
            return;
        disconnect(m_activationWatch);
        startObservingLibrary();
    });
}

void AssetCollection::startObservingLibrary()
{
    if (m_observing)
        return;
    m_observing = true;
    // Registered here, before the collection reads its photos, so that a change committed after the read is heard
    // (the user's first click may come before a busy pool would have run a registration).
    if (const PHPhotoLibraryPtr library = AssetCollectionSupport::openedPhotoLibrary()) {
        library->registerChangeObserver(m_libraryObserver);
        return;
    }
    // Opening the library would block the main thread: a pool thread opens it and registers, and the collection
    // then reads its photos again, since changes may have come in between.
    std::weak_ptr<AssetCollectionLibraryObserver> observer = m_libraryObserver;
    QPointer<AssetCollection> self(this);
    Dispatch::runOnGlobal(
        [observer, self] {
            const auto live = observer.lock();
            if (!live)
                return;
            const PHPhotoLibraryPtr library = AssetCollectionSupport::photoLibrary();
            if (!library)
                return;
            library->registerChangeObserver(live);
            Dispatch::runOnMain([self] {
                if (self)
                    self->observingStartedLate();
            });
        },
        Dispatch::Priority::Utility);
}

void AssetCollection::photoLibraryDidChange(const PHChange& change) { m_libraryObserver->photoLibraryDidChange(change); }

void AssetCollection::prepareLibraryChange(const PHChange& change) { m_libraryObserver->prepare(change); }

void AssetCollection::applyLibraryChange(const PHChange& change)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (!applyObjectChange(change))
        return;
    const PHFetchResult<PHAsset> current = fetchResult();
    if (current.isNull())
        return;
    const auto details = change.changeDetails(current);
    const PHFetchResult<PHAsset> result = details ? details->fetchResultAfterChanges() : refetchedResult(change);
    if (result.isNull())
        return;
    const PHFetchResultChangeDetails<PHAsset>* passed = details ? &*details : nullptr;
    applyFetchResult(result, passed);
    notifyObservers(passed);
}

void AssetCollection::applyFetchResult(const PHFetchResult<PHAsset>& result, const PHFetchResultChangeDetails<PHAsset>* details)
{
    if (!details || !details->hasIncrementalChanges()) {
        replaceFetchResult(result);
        return;
    }
    carrySelectionIncrementally(result, details);
}

PHFetchResult<PHAsset> AssetCollection::refetchedResult(const PHChange&) { return {}; }
