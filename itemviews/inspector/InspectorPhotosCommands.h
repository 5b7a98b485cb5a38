#pragma once

#include "library/LibraryTypes.h"

#include <QPointer>
#include <QString>

class InspectorViewController;

// The inspector's two commands that reach the photo application: opening it, and making it compute the place
// names of the shown photos again.
class InspectorPhotosCommands {
public:
    InspectorPhotosCommands() = delete;

    // Whether the photo application is there; a beep says it is not.
    static bool photosApplicationFound();
    static void openPhotosApplication();
    // Asks the photo application, once it may be automated, to compute the place names of those of `photos` that
    // wait for them; the answer counts while the inspector exists.
    static void pokeWaitingPhotos(const AssetList& photos, InspectorViewController* inspector);
    static void pokePhotosInBackground(const AssetList& assets, const QString& bundleIdentifier);
    static void pokePhotosPermissionCompletion(bool granted, const QPointer<InspectorViewController>& inspector,
                                               const AssetList& assets);
    static void pushLocationsToPhotos(const QString& bundleIdentifier, const AssetList& assets);
};
