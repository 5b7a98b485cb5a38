#include "itemviews/inspector/InspectorPhotosCommands.h"

#include "itemviews/inspector/InspectorFieldValues.h"
#include "itemviews/inspector/InspectorPopovers.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/services/PhotosApplication.h"

#include <QApplication>

void InspectorPhotosCommands::openPhotosApplication(InspectorViewController& inspector)
{
    const QString& photos = PhotosApplication::bundleIdentifier();
    if (!PhotosApplication::applicationPath(photos)) {
        QApplication::beep();
        return;
    }
    inspector.m_popovers->closePopover();
    PhotosApplication::openApplication(photos);
}

void InspectorPhotosCommands::pokePhotosApplication(InspectorViewController& inspector)
{
    const QString& photos = PhotosApplication::bundleIdentifier();
    if (!PhotosApplication::applicationPath(photos)) {
        QApplication::beep();
        return;
    }
    inspector.m_popovers->closePopover();
    // A large selection's photos are made now, as the command needs every one of them.
    const bool large = inspector.m_largeSelection.has_value();
    if (!large && (!inspector.m_assets || inspector.m_assets->empty()))
        return;
    if (!large) {
        PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
        options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::PhotosOneUp});
        inspector.setAssetsFetchResult(
            PHAsset::fetchAssets(PhotoLibraryManager::localIdentifiers(*inspector.m_assets), options));
        inspector.updateFetchedAssets();
        inspector.setHasAssets(inspector.m_assetsFetchResult.count() > 0);
    }

    AssetList stale;
    for (const PHAssetPtr& photo : large ? inspector.editedAssets() : inspector.m_assetsFetchResult.allObjects()) {
        if (InspectorFieldValues::waitsForPlaceNames(*photo))
            stale.push_back(photo);
    }
    if (stale.empty())
        return;
    QPointer<InspectorViewController> self(&inspector);
    PhotosApplication::withAutomationPermission(photos, &inspector,
                                                [self, stale] { pokePhotosPermissionCompletion(true, self, stale); });
}

void InspectorPhotosCommands::pokePhotosPermissionCompletion(bool granted,
                                                             const QPointer<InspectorViewController>& inspector,
                                                             const AssetList& assets)
{
    if (granted && inspector)
        pokePhotosInBackground(assets, PhotosApplication::bundleIdentifier());
}

void InspectorPhotosCommands::pokePhotosInBackground(const AssetList& assets, const QString& bundleIdentifier)
{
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
        if (!item)
            continue;
        item->setLocation(item->location());
    }
}
