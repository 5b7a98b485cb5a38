#include "platform/services/PhotosApplication.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/services/Gatewise.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <atomic>
#include <mutex>

namespace {

const QString kToolName = QStringLiteral("photolibrary");

std::mutex seamMutex;
std::function<std::optional<QString>(const QString&)> locatorSeam;
std::function<bool(const QUrl&)> openerSeam;
std::atomic<int> locationWrites{0};

std::optional<QString> locateTool()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kToolName);
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(kToolName);
    if (!onPath.isEmpty())
        return onPath;
    return std::nullopt;
}

} // namespace

std::optional<PHLocation> PhotosMediaItem::location() const
{
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(QStringList{m_id}, PHFetchOptions());
    const auto photo = result.firstObject();
    return photo ? photo->location() : std::nullopt;
}

void PhotosMediaItem::setLocation(const std::optional<PHLocation>& location) const
{
    ++locationWrites;
    // Writing the location again through the library works out its place names afresh.
    const PHPhotoLibraryPtr library = PHPhotoLibrary::defaultLibrary();
    const PHAssetPtr photo = library ? PHAsset::fetchAssets(QStringList{m_id}, PHFetchOptions(library)).firstObject() : nullptr;
    if (!photo)
        return;
    library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*photo)->setLocation(location); });
}

const QString& PhotosApplication::bundleIdentifier()
{
    static const QString identifier = QStringLiteral("com.apple.Photos");
    return identifier;
}

std::optional<QString> PhotosApplication::applicationPath(const QString& identifier)
{
    std::function<std::optional<QString>(const QString&)> locator;
    {
        std::lock_guard lock(seamMutex);
        locator = locatorSeam;
    }
    if (locator)
        return locator(identifier);
    if (identifier != bundleIdentifier())
        return std::nullopt;
    return locateTool();
}

bool PhotosApplication::openApplication(const QString& identifier)
{
    if (!applicationPath(identifier))
        return false;
    const std::optional<QString> library = PHPhotosPreferences::currentLibraryPath();
    const QUrl url = QUrl::fromLocalFile(library ? *library : QDir::homePath());
    std::function<bool(const QUrl&)> opener;
    {
        std::lock_guard lock(seamMutex);
        opener = openerSeam;
    }
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

PhotosApplication::AutomationPermission PhotosApplication::automationPermission(const QString& identifier)
{
    return applicationPath(identifier) ? AutomationPermission::Granted : AutomationPermission::NotRunning;
}

void PhotosApplication::withAutomationPermission(const QString& identifier, const QObject* owner,
                                                 std::function<void()> granted)
{
    QPointer<const QObject> weakOwner(owner);
    switch (automationPermission(identifier)) {
    case AutomationPermission::Granted:
        if (weakOwner)
            granted();
        return;
    case AutomationPermission::NotRunning:
        return;
    case AutomationPermission::Refused:
        break;
    }
    Dispatch::runOnGlobal(
        [identifier, weakOwner, granted = std::move(granted)] {
            const bool allowed = automationPermission(identifier) == AutomationPermission::Granted;
            Dispatch::runOnMain([weakOwner, allowed, granted] {
                if (allowed) {
                    if (weakOwner)
                        granted();
                    return;
                }
                Gatewise::sharedKit().askAccessForPanelIdentifier(GatewisePrivacyAutomation);
            });
        },
        Dispatch::Priority::UserInitiated);
}

std::unique_ptr<PhotosApplication> PhotosApplication::make(const QString& identifier)
{
    if (!applicationPath(identifier))
        return nullptr;
    return std::unique_ptr<PhotosApplication>(new PhotosApplication);
}

std::optional<PhotosMediaItem> PhotosApplication::mediaItemWithID(const QString& localIdentifier) const
{
    if (localIdentifier.isEmpty())
        return std::nullopt;
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(QStringList{localIdentifier}, PHFetchOptions());
    if (result.isEmpty())
        return std::nullopt;
    return PhotosMediaItem(localIdentifier);
}

void PhotosApplication::setApplicationLocatorForTesting(std::function<std::optional<QString>(const QString&)> locator)
{
    std::lock_guard lock(seamMutex);
    locatorSeam = std::move(locator);
}

void PhotosApplication::setUrlOpenerForTesting(std::function<bool(const QUrl&)> opener)
{
    std::lock_guard lock(seamMutex);
    openerSeam = std::move(opener);
}

int PhotosApplication::locationWriteCount()
{
    return locationWrites;
}
