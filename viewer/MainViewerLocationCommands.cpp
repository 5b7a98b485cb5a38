// The viewer's location commands: copying the first action photo's location to the clipboard, pasting a copied
// location onto the action photos, and clearing their locations.
#include "viewer/MainViewerViewController.h"

#include "library/AssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "viewer/CoordinatesPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void MainViewerViewController::registerLocationCommands()
{
    addActionHandler("copyLocation:", [this](QObject*) {
        const std::optional<AssetList> photos = actionAssets();
        if (!photos || photos->empty() || !photos->front()->location())
            return;
        const PHLocation location = *photos->front()->location();
        QGuiApplication::clipboard()->setMimeData(
            CoordinatesPasteboard::mimeData({location.latitude, location.longitude}).release());
    });
    addActionHandler("pasteLocation:", [this](QObject*) {
        const std::optional<AssetList> photos = actionAssets();
        if (!m_assetCollection || !m_assetCollection->acceptsAssetAttributes() || !photos || photos->empty())
            return;
        const auto coordinate = CoordinatesPasteboard::coordinate(QGuiApplication::clipboard()->mimeData());
        if (!coordinate)
            return;
        const PHLocation location(coordinate->latitude, coordinate->longitude);
        LocationsByAsset locations;
        for (const PHAssetPtr& photo : *photos)
            locations[photo] = location;
        PhotoLibraryManager::setLocations(*photos, locations, windowUndoManager());
    });
    addActionHandler("clearLocation:", [this](QObject*) {
        const std::optional<AssetList> photos = actionAssets();
        if (m_assetCollection && m_assetCollection->acceptsAssetAttributes() && photos && !photos->empty())
            PhotoLibraryManager::setLocations(*photos, {}, windowUndoManager());
    });
}
