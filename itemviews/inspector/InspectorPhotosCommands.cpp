// InspectorViewController: the two explanations in popovers and the two commands that reach the photo application.

#include "itemviews/inspector/InspectorViewController.h"

#include "itemviews/inspector/InspectorControls.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/services/PhotosApplication.h"

#include <QApplication>
#include <QLabel>

namespace {

QString sharedAlbumText()
{
    return QCoreApplication::translate(
        "InspectorViewController",
        "These photos belong to a shared album. Titles, keywords, favorites and ratings of photos in shared albums "
        "cannot be changed here.",
        "Inspector shared album popover text");
}

QString locationDataText()
{
    return QCoreApplication::translate(
        "InspectorViewController",
        "Photos has not computed the place names of some of these photos yet. Click Update Place Names to ask "
        "Photos to compute them again; they show here once Photos has recorded them.",
        "Inspector location data popover text");
}

} // namespace

QWidget* InspectorViewController::popover() const
{
    return m_popover;
}

void InspectorViewController::closePopover()
{
    if (m_popover)
        m_popover->close();
    m_popover = nullptr;
}

void InspectorViewController::showPopover(QObject* sender, const QString& text, const QString& objectName)
{
    auto* anchor = qobject_cast<QWidget*>(sender);
    if (!anchor)
        return;
    closePopover();
    auto* content = new QLabel(text);
    content->setObjectName(objectName);
    content->setWordWrap(true);
    content->setFixedWidth(260);
    m_popover = new InspectorPopover(content, anchor);
    m_popover->show();
}

void InspectorViewController::showSharedAlbumPopover(QObject* sender)
{
    showPopover(sender, sharedAlbumText(), QStringLiteral("sharedAlbumPopoverView"));
}

void InspectorViewController::showLocationDataPopover(QObject* sender)
{
    showPopover(sender, locationDataText(), QStringLiteral("locationDataPopoverView"));
}

void InspectorViewController::openPhotosApplication(QObject*)
{
    const QString& photos = PhotosApplication::bundleIdentifier();
    if (!PhotosApplication::applicationPath(photos)) {
        QApplication::beep();
        return;
    }
    closePopover();
    PhotosApplication::openApplication(photos);
}

void InspectorViewController::pokePhotosApplication(QObject*)
{
    const QString& photos = PhotosApplication::bundleIdentifier();
    if (!PhotosApplication::applicationPath(photos)) {
        QApplication::beep();
        return;
    }
    closePopover();
    if (!m_assets || m_assets->empty())
        return;
    PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::PhotosOneUp});
    setAssetsFetchResult(PHAsset::fetchAssets(PhotoLibraryManager::localIdentifiers(*m_assets), options));
    updateFetchedAssets();
    setHasAssets(m_assetsFetchResult.count() > 0);

    AssetList stale;
    for (const PHAssetPtr& photo : m_assetsFetchResult.allObjects()) {
        if (PHAssetExtension::hasLocation(*photo) && !PHAssetExtension::reverseLocationIsCurrent(*photo))
            stale.push_back(photo);
    }
    if (stale.empty())
        return;
    QPointer<InspectorViewController> self(this);
    PhotosApplication::withAutomationPermission(photos, this,
                                                [self, stale] { pokePhotosPermissionCompletion(true, self, stale); });
}

void InspectorViewController::pokePhotosPermissionCompletion(bool granted, const QPointer<InspectorViewController>& inspector,
                                                            const AssetList& assets)
{
    if (granted && inspector)
        pokePhotosInBackground(assets, PhotosApplication::bundleIdentifier());
}

void InspectorViewController::pokePhotosInBackground(const AssetList& assets, const QString& bundleIdentifier)
{
    Dispatch::runOnGlobal([assets, bundleIdentifier] { pushLocationsToPhotos(bundleIdentifier, assets); },
                          Dispatch::Priority::UserInitiated);
}

void InspectorViewController::pushLocationsToPhotos(const QString& bundleIdentifier, const AssetList& assets)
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
