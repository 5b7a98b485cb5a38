/*
 * Picks the photo library to open by following the photo application's preferences file to a
 * bookmark, and the bookmark to a path. choosePhotoLibrary drives this: it skips the settings on
 * unreliable systems or after the user has chosen the system library, and records a failure when
 * the named library exists but does not open. Two function-local statics hold the shared state,
 * one for replaceable hooks and one for the failure and the user's answer, each behind its own
 * mutex. After a failure, chooseSystemLibraryInstead has to come before the next
 * choosePhotoLibrary call to change its result.
 */
#include "library/PhotoLibraryChoice.h"

#include "library/LibraryLog.h"
#include "library/LibraryStrings.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/services/OperatingSystemVersion.h"
#include "platform/plist/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <mutex>

namespace {

// Replaceable hooks, guarded by the mutex. An empty function means the built-in behaviour: the
// message box, or reading the file from disk.
struct Seams {
    std::mutex mutex;
    std::function<void()> alertPresenter;
    std::function<std::optional<QByteArray>(const QString&)> preferencesReader;
};

Seams& seams()
{
    static Seams instance;
    return instance;
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    // The hook is copied under the lock and called after it is released. The mutex is not
    // recursive, so a reader that called setPreferencesReader with the lock held would deadlock.
    std::function<std::optional<QByteArray>(const QString&)> reader;
    {
        Seams& s = seams();
        std::lock_guard lock(s.mutex);
        reader = s.preferencesReader;
    }
    if (reader)
        return reader(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray contents = PropertyList::readAtMost(file);
    // A read that breaks off midway still yields bytes, so the file's error state is what tells a
    // truncated result from a complete one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return contents;
}

void runDefaultSettingsAlert()
{
    QMessageBox alert;
    alert.setIcon(QMessageBox::Critical);
    alert.setText(LibraryStrings::photosSettingsAlertMessage());
    alert.setInformativeText(LibraryStrings::photosSettingsAlertInformative());
    alert.addButton(LibraryStrings::photosSettingsAlertContinue(), QMessageBox::AcceptRole);
    alert.exec();
}

// Every 15.2 release reports a stale current library; the settings are not read there.
bool settingsAreUnreliable(const OperatingSystemVersion& version)
{
    // The patch number is not looked at: 15.2 and 15.2.1 both match, while 15.1 and 15.3 do not.
    return version.majorVersion == 15 && version.minorVersion == 2;
}

} // namespace

void PhotoLibraryChoice::setPhotosSettingsAlertPresenter(std::function<void()> presenter)
{
    Seams& s = seams();
    std::lock_guard lock(s.mutex);
    s.alertPresenter = std::move(presenter);
}

void PhotoLibraryChoice::setPreferencesReader(std::function<std::optional<QByteArray>(const QString&)> reader)
{
    Seams& s = seams();
    std::lock_guard lock(s.mutex);
    s.preferencesReader = std::move(reader);
}

void PhotoLibraryChoice::showPhotosSettingsAlert()
{
    Q_ASSERT(Dispatch::isMainThread());
    std::function<void()> presenter;
    {
        Seams& s = seams();
        std::lock_guard lock(s.mutex);
        presenter = s.alertPresenter;
    }
    if (presenter)
        presenter();
    else
        runDefaultSettingsAlert();
}

std::optional<QUrl> PhotoLibraryChoice::readPhotosLibraryURL()
{
    const QString path = PHPhotosPreferences::path();
    const QFileInfo info(path);
    // A missing or unreadable file ends quietly. The alert below is kept for a file that passes
    // these checks and still cannot be read.
    if (!info.exists() || info.isDir() || !info.isReadable())
        return std::nullopt;

    const std::optional<QByteArray> contents = readWholeFile(path);
    if (!contents) {
        Dispatch::runOnMain([] { showPhotosSettingsAlert(); });
        return std::nullopt;
    }

    const std::optional<QVariant> preferences = PropertyList::fromData(*contents);
    if (!preferences || preferences->userType() != QMetaType::QVariantMap)
        return std::nullopt;

    const QVariant bookmark = preferences->toMap().value(PHPhotosPreferences::kLibraryBookmarkKey);
    // A missing key gives an invalid QVariant, so this one type test covers both an absent
    // bookmark and one of the wrong type.
    if (bookmark.userType() != QMetaType::QByteArray) {
        LibraryLog::writeLine(QString::fromLatin1(LibraryStrings::kBookmarkMissing));
        return std::nullopt;
    }
    const std::optional<QString> libraryPath = PHPhotosPreferences::resolveBookmark(bookmark.toByteArray());
    if (!libraryPath) {
        LibraryLog::writeLine(QString::fromLatin1(LibraryStrings::kBookmarkUnresolvable));
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*libraryPath);
}

namespace {

struct OpenFailureState {
    std::mutex mutex;
    std::optional<PhotoLibraryChoice::LibraryOpenFailure> failure;
    bool systemLibraryChosen = false;
};

OpenFailureState& openFailureState()
{
    static OpenFailureState state;
    return state;
}

} // namespace

std::optional<PhotoLibraryChoice::LibraryOpenFailure> PhotoLibraryChoice::libraryOpenFailure()
{
    OpenFailureState& state = openFailureState();
    std::lock_guard lock(state.mutex);
    return state.failure;
}

// Opens nothing itself. The flag stays set for the rest of the process, and the next
// choosePhotoLibrary call acts on it.
void PhotoLibraryChoice::chooseSystemLibraryInstead()
{
    OpenFailureState& state = openFailureState();
    std::lock_guard lock(state.mutex);
    state.systemLibraryChosen = true;
    state.failure.reset();
}

PHPhotoLibraryPtr PhotoLibraryChoice::choosePhotoLibrary()
{
    OpenFailureState& state = openFailureState();
    bool systemLibraryChosen = false;
    {
        // The old failure is cleared before each attempt, so libraryOpenFailure speaks only of the
        // latest one. The lock ends here so that it is not held while files are read and the
        // library opens.
        std::lock_guard lock(state.mutex);
        systemLibraryChosen = state.systemLibraryChosen;
        state.failure.reset();
    }
    if (!systemLibraryChosen && !settingsAreUnreliable(OperatingSystemVersion::current())) {
        if (const std::optional<QUrl> url = readPhotosLibraryURL()) {
            const QFileInfo info(url->toLocalFile());
            // A path that no longer exists is not a failure: nothing is recorded and the system
            // library is used.
            if (info.exists()) {
                QString error;
                if (PHPhotoLibraryPtr library = PHPhotoLibrary::open(info.filePath(), &error)) {
                    LibraryLog::writeLine(QString::fromLatin1(LibraryStrings::kOpenedLibraryPrefix)
                                          + library->description());
                    return library;
                }
                // The user's library is there but cannot be read: never put another one in its place unasked.
                LibraryLog::writeLine(
                    QString::fromLatin1(LibraryStrings::kCannotOpenLibrary).arg(info.filePath(), error));
                std::lock_guard lock(state.mutex);
                state.failure = LibraryOpenFailure{info.filePath(), error};
                return nullptr;
            }
        }
    }
    return PHPhotoLibrary::sharedPhotoLibrary();
}
