#pragma once

#include "platform/photos/PHPhotoLibrary.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Which library to open: the one the photo application's settings name, else the system's; what went wrong with
// the settings' library, and the user's answer to it.
class PhotoLibraryChoice {
public:
    PhotoLibraryChoice() = delete;

    struct LibraryOpenFailure {
        QString path;
        QString reason;
    };

    // The current library from the photo application's settings, when they name one.
    static std::optional<QUrl> readPhotosLibraryURL();
    // The library to open now: the settings' library when it opens; none when it exists but does not open; else
    // the system library.
    static PHPhotoLibraryPtr choosePhotoLibrary();
    static std::optional<LibraryOpenFailure> libraryOpenFailure();
    static void chooseSystemLibraryInstead();
    // Main queue, modal.
    static void showPhotosSettingsAlert();
    static void setPhotosSettingsAlertPresenter(std::function<void()> presenter);
    static void setPreferencesReader(std::function<std::optional<QByteArray>(const QString& path)> reader);
};
