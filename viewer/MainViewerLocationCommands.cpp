/*
 * Carries a location between photos by way of the clipboard, and clears it. Copying reads one
 * photo, while pasting and clearing act on the whole action selection and do nothing when the
 * shown collection does not accept attributes. Both changing commands try the large selection
 * first and hand its rows to the library with one location; otherwise they pass a photo list with
 * a map of locations. The window's undo manager goes along with each change.
 */
#include "viewer/MainViewerLocationCommands.h"

#include "library/AssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "viewer/CoordinatesPasteboard.h"
#include "viewer/MainViewerViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void MainViewerLocationCommands::registerCommands(MainViewerViewController& viewer,
                                        const MainViewerCommands::AddHandler& addHandler)
{
    addHandler("copyLocation:", [&viewer](QObject*) {
        // Only the first photo's location is copied: no object is made for the others.
        const std::optional<AssetSelection> selection = viewer.actionSelection();
        const PHAssetPtr first = selection ? selection->firstAsset() : nullptr;
        // Without a selection or a location the clipboard keeps what it had.
        if (!first || !first->location())
            return;
        const PHLocation location = *first->location();
        // The clipboard takes ownership of the data, so the smart pointer has to release it.
        QGuiApplication::clipboard()->setMimeData(
            CoordinatesPasteboard::mimeData({location.latitude, location.longitude}).release());
    });
    // A large selection is changed by its rows, without a photo object each.
    const auto largeSelection = [&viewer] { return MainViewerCommands::largeActionSubset(viewer); };
    addHandler("pasteLocation:", [&viewer, largeSelection](QObject*) {
        if (!viewer.acceptsAssetAttributes())
            return;
        const auto coordinate = CoordinatesPasteboard::coordinate(QGuiApplication::clipboard()->mimeData());
        if (const std::optional<PHAssetSubset> photos = largeSelection()) {
            if (coordinate)
                PhotoLibraryManager::setLocation(*photos, PHLocation(coordinate->latitude, coordinate->longitude),
                                                 viewer.windowUndoManager());
            // A large selection ends here even when the clipboard holds no coordinate; going on
            // would make a photo object for each row only to change nothing.
            return;
        }
        const std::optional<AssetList> photos = viewer.actionAssets();
        if (!photos || photos->empty() || !coordinate)
            return;
        const PHLocation location(coordinate->latitude, coordinate->longitude);
        // The library takes a location per photo, so the one pasted location is entered for every
        // photo in the list.
        LocationsByAsset locations;
        for (const PHAssetPtr& photo : *photos)
            locations[photo] = location;
        PhotoLibraryManager::setLocations(*photos, locations, viewer.windowUndoManager());
    });
    addHandler("clearLocation:", [&viewer, largeSelection](QObject*) {
        if (!viewer.acceptsAssetAttributes())
            return;
        if (const std::optional<PHAssetSubset> photos = largeSelection()) {
            // No location stands for clearing here, where pasting passes the coordinate to the
            // same call.
            PhotoLibraryManager::setLocation(*photos, std::nullopt, viewer.windowUndoManager());
            return;
        }
        const std::optional<AssetList> photos = viewer.actionAssets();
        // The photos go in with an empty map, so no location is given for any of them.
        if (photos && !photos->empty())
            PhotoLibraryManager::setLocations(*photos, {}, viewer.windowUndoManager());
    });
}
