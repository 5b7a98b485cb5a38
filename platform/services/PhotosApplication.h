#pragma once

#include "platform/photos/PHLocation.h"

#include <QString>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Stands in for scripting the desktop photo application. The library tool ("photolibrary") plays that
// application: it counts as installed when the program lies beside this one or on the PATH, and events may be
// sent to it whenever it is installed. Opening it shows the current library's folder in the file manager. Its
// media items are the current library's photos; writing a location back changes nothing more (the library already
// holds it) and succeeds.
class PhotosMediaItem {
public:
    explicit PhotosMediaItem(QString localIdentifier) : m_id(std::move(localIdentifier)) { }

    const QString& id() const { return m_id; }
    // The photo's location as the application has it; none without one.
    std::optional<PHLocation> location() const;
    void setLocation(const std::optional<PHLocation>& location) const;
    // Shows the photo's original, selected, in the desktop's file manager; else opens the folder that holds it.
    // False when neither could be done.
    bool spotlight() const;

private:
    QString m_id;
};

class PhotosApplication {
public:
    // The identifier under which the photo application is looked up.
    static const QString& bundleIdentifier();

    // Where the application is installed; none when it is not (or the identifier is another one).
    static std::optional<QString> applicationPath(const QString& bundleIdentifier);
    // Brings the application forward; false when it is not installed or could not be opened.
    static bool openApplication(const QString& bundleIdentifier);

    enum class AutomationPermission { Granted, Refused, NotRunning };
    // Whether events may be sent to the application without asking the user.
    static AutomationPermission automationPermission(const QString& bundleIdentifier);

    // Runs `granted` on the main thread once events may be sent to the application, while `owner` exists: at once
    // when they may already; after asking, on a global queue, otherwise. Nothing happens while the application does
    // not run; a refusal shows how to grant the permission.
    static void withAutomationPermission(const QString& bundleIdentifier, const QObject* owner,
                                         std::function<void()> granted);

    // The scripting object; none when the application is not installed.
    static std::unique_ptr<PhotosApplication> make(const QString& bundleIdentifier);

    // The media item with this identifier; none when the library has no such photo.
    std::optional<PhotosMediaItem> mediaItemWithID(const QString& localIdentifier) const;

    // Asks the desktop's file manager to show the files selected (org.freedesktop.FileManager1 over D-Bus); false
    // when no file manager offers it.
    static bool showItemsInFileManager(const QStringList& fileURLs);

    // Seams: where the application is found, how a folder is shown and how the file manager is asked (answers
    // whether it was).
    static void setApplicationLocatorForTesting(std::function<std::optional<QString>(const QString& bundleIdentifier)> locator);
    static void setUrlOpenerForTesting(std::function<bool(const QUrl& url)> opener);
    static void setFileManagerForTesting(std::function<bool(const QStringList& fileURLs)> showItems);
    // How many locations were written back since the program started.
    static int locationWriteCount();

private:
    PhotosApplication() = default;
};
