/*
 * Asks the photo application to work out missing place names by writing the photos' own locations
 * back to it, and opens that application on request. The path runs from picking the waiting
 * photos, through the automation permission, to a background job that sends the locations. The
 * inspector is held weakly until the permission is answered; from then on the job needs only its
 * own copy of the list.
 */
#include "itemviews/inspector/InspectorPhotosCommands.h"

#include "itemviews/inspector/InspectorFieldValues.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/services/PhotosApplication.h"

#include <QApplication>

bool InspectorPhotosCommands::photosApplicationFound()
{
    if (PhotosApplication::applicationPath(PhotosApplication::bundleIdentifier()))
        return true;
    QApplication::beep();
    return false;
}

void InspectorPhotosCommands::openPhotosApplication()
{
    PhotosApplication::openApplication(PhotosApplication::bundleIdentifier());
}

void InspectorPhotosCommands::pokeWaitingPhotos(const AssetList& photos, InspectorViewController* inspector)
{
    AssetList stale;
    for (const PHAssetPtr& photo : photos) {
        if (InspectorFieldValues::waitsForPlaceNames(*photo))
            stale.push_back(photo);
    }
    // With no photo waiting, the permission is not asked for at all.
    if (stale.empty())
        return;
    QPointer<InspectorViewController> self(inspector);
    PhotosApplication::withAutomationPermission(PhotosApplication::bundleIdentifier(), inspector,
                                                [self, stale] { pokePhotosPermissionCompletion(true, self, stale); });
}

void InspectorPhotosCommands::pokePhotosPermissionCompletion(bool granted,
                                                             const QPointer<InspectorViewController>& inspector,
                                                             const AssetList& assets)
{
    // A refusal, or an inspector that has gone meanwhile, ends the command here before any work is
    // queued.
    if (granted && inspector)
        pokePhotosInBackground(assets, PhotosApplication::bundleIdentifier());
}

void InspectorPhotosCommands::pokePhotosInBackground(const AssetList& assets, const QString& bundleIdentifier)
{
    // Sending asks the other application about one photo after another, so it is kept off the
    // calling thread.
    Dispatch::runOnGlobal([assets, bundleIdentifier] { pushLocationsToPhotos(bundleIdentifier, assets); },
                          Dispatch::Priority::UserInitiated);
}

void InspectorPhotosCommands::pushLocationsToPhotos(const QString& bundleIdentifier, const AssetList& assets)
{
    const std::unique_ptr<PhotosApplication> application = PhotosApplication::make(bundleIdentifier);
    if (!application || assets.empty())
        return;
    // Writing each location back, unchanged, makes the application compute its place names again.
    for (const PHAssetPtr& photo : assets) {
        const std::optional<PhotosMediaItem> item = application->mediaItemWithID(photo->localIdentifier());
        // A photo the application does not find is skipped, and the rest still go through.
        if (!item)
            continue;
        item->setLocation(item->location());
    }
}
