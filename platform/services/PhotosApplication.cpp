#include "platform/services/PhotosApplication.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/services/AutomationPermission.h"
#include "platform/services/ScriptingHost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <atomic>
#include <mutex>

namespace {

const QString kToolName = QStringLiteral("photolibrary");

// Guards the four hooks below. It is not recursive, so a hook is copied under the lock and called
// after the release; a hook that sets or reads another one would otherwise deadlock.
std::mutex seamMutex;
std::function<std::optional<QString>(const QString&)> locatorSeam;
std::function<bool(const QUrl&)> openerSeam;
std::function<bool(const QStringList&)> fileManagerSeam;
std::shared_ptr<ScriptingHost> hostSeam;
// Atomic, as it is counted and read without the mutex.
std::atomic<int> locationWrites{0};

std::optional<QString> locateTool()
{
    // A tool beside this program wins over one on the PATH.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kToolName);
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(kToolName);
    if (!onPath.isEmpty())
        return onPath;
    return std::nullopt;
}

bool openURL(const QUrl& url)
{
    std::function<bool(const QUrl&)> opener;
    {
        std::lock_guard lock(seamMutex);
        opener = openerSeam;
    }
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

// The library tool plays the photo application: it runs, and may be scripted, whenever it is installed.
class StandInScriptingHost : public ScriptingHost {
public:
    // Being installed counts as running, so nothing is started here. The lookup uses
    // applicationPath(), and a locator set by a test therefore decides this answer and the
    // permission below.
    std::optional<QString> runningApplicationForBundleIdentifier(const QString& bundleIdentifier) override
    {
        if (!PhotosApplication::applicationPath(bundleIdentifier))
            return std::nullopt;
        return QStringLiteral("Photos");
    }
    int determinePermission(const QString& bundleIdentifier, bool) override
    {
        return PhotosApplication::applicationPath(bundleIdentifier) ? permissionGranted : processNotFound;
    }
};

} // namespace

std::shared_ptr<ScriptingHost> ScriptingHost::current()
{
    std::lock_guard lock(seamMutex);
    if (!hostSeam)
        hostSeam = std::make_shared<StandInScriptingHost>();
    return hostSeam;
}

void ScriptingHost::setCurrent(std::shared_ptr<ScriptingHost> host)
{
    std::lock_guard lock(seamMutex);
    hostSeam = std::move(host);
}

// Fetches the photo by identifier and tries the file manager first, then its folder. A photo that
// is gone or has no original path gives false before anything is opened.
bool PhotosMediaItem::spotlight() const
{
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(QStringList{m_id}, PHFetchOptions());
    const auto photo = result.firstObject();
    if (!photo || photo->originalPath().isEmpty())
        return false;
    const QString original = photo->originalPath();
    if (PhotosApplication::showItemsInFileManager({QUrl::fromLocalFile(original).toString(QUrl::FullyEncoded)}))
        return true;
    return openURL(QUrl::fromLocalFile(QFileInfo(original).absolutePath()));
}

bool PhotosApplication::showItemsInFileManager(const QStringList& fileURLs)
{
    std::function<bool(const QStringList&)> seam;
    {
        std::lock_guard lock(seamMutex);
        seam = fileManagerSeam;
    }
    if (seam)
        return seam(fileURLs);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The service is usable when a running file manager owns the name or when the bus can start
    // one on demand. Checking both first avoids a call that nobody could answer.
    if (!bus.interface()->isServiceRegistered(service).value()
        && !bus.interface()->activatableServiceNames().value().contains(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes the list of URIs and a startup id, so both arguments must be present to
    // match its signature.
    call << fileURLs << QString();
    // Blocks the calling thread for up to 5000 ms. An error or a timeout arrives as a message of
    // another type and gives false, which lets spotlight() fall back to the folder.
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void PhotosApplication::setFileManagerForTesting(std::function<bool(const QStringList&)> showItems)
{
    std::lock_guard lock(seamMutex);
    fileManagerSeam = std::move(showItems);
}

std::optional<PHLocation> PhotosMediaItem::location() const
{
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(QStringList{m_id}, PHFetchOptions());
    const auto photo = result.firstObject();
    return photo ? photo->location() : std::nullopt;
}

void PhotosMediaItem::setLocation(const std::optional<PHLocation>& location) const
{
    // Counts the call before the photo is looked up, so one that finds no photo counts as well.
    ++locationWrites;
    // Writing the location again through the library works out its place names afresh.
    const PHPhotoLibraryPtr library = PHPhotoLibrary::defaultLibrary();
    // Without a default library there is nothing to search, and the null photo ends the method
    // below.
    const PHAssetPtr photo = library ? PHAsset::fetchAssets(QStringList{m_id}, PHFetchOptions(library)).firstObject() : nullptr;
    if (!photo)
        return;
    // The block captures the photo and the location by reference, so it has to finish before this
    // method returns; that is why the waiting form is used.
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
    // A locator replaces the whole lookup, including the identifier check below, so a test can
    // have other identifiers installed too.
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
    // With no current library the home folder is opened instead.
    return openURL(QUrl::fromLocalFile(library ? *library : QDir::homePath()));
}

PhotosApplication::AutomationPermission PhotosApplication::automationPermission(const QString& identifier)
{
    // The false means that the user is not asked. Codes other than the two named here, such as
    // notPermitted (-1743), count as a refusal.
    switch (ScriptingHost::current()->determinePermission(identifier, false)) {
    case ScriptingHost::permissionGranted:
        return AutomationPermission::Granted;
    case ScriptingHost::processNotFound:
        return AutomationPermission::NotRunning;
    default:
        return AutomationPermission::Refused;
    }
}

void PhotosApplication::withAutomationPermission(const QString& identifier, const QObject* owner,
                                                 std::function<void()> granted)
{
    ::AutomationPermission::withPhotosAutomationPermission(identifier, owner,
                                                           [granted = std::move(granted)](const QObject*) { granted(); });
}

std::unique_ptr<PhotosApplication> PhotosApplication::make(const QString& identifier)
{
    if (!applicationPath(identifier))
        return nullptr;
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<PhotosApplication>(new PhotosApplication);
}

std::optional<PhotosMediaItem> PhotosApplication::mediaItemWithID(const QString& localIdentifier) const
{
    if (localIdentifier.isEmpty())
        return std::nullopt;
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(QStringList{localIdentifier}, PHFetchOptions());
    if (result.isEmpty())
        return std::nullopt;
    // The fetch only proves that the photo exists now; the item keeps the identifier, and its
    // methods cope with a photo that has since gone.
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
