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

    static void openPhotosApplication(InspectorViewController& inspector);
    static void pokePhotosApplication(InspectorViewController& inspector);
    static void pokePhotosInBackground(const AssetList& assets, const QString& bundleIdentifier);
    static void pokePhotosPermissionCompletion(bool granted, const QPointer<InspectorViewController>& inspector,
                                               const AssetList& assets);
    static void pushLocationsToPhotos(const QString& bundleIdentifier, const AssetList& assets);
};
