#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The preferences of the library tool, which stands in for the desktop photo application: the property list
// $XDG_CONFIG_HOME/photolibrary/photolibrary.plist. Its "IPXDefaultLibraryURLBookmark" is data holding the path of
// the current library in UTF-8.
namespace PHPhotosPreferences {

inline const QString kLibraryBookmarkKey = QStringLiteral("IPXDefaultLibraryURLBookmark");

QString path();
// Bookmark data for a library path, and back. Resolving fails (nullopt) unless the data is an absolute path.
QByteArray bookmarkForPath(const QString& libraryPath);
std::optional<QString> resolveBookmark(const QByteArray& bookmark);

// Makes the library at `libraryPath` the current one, keeping the file's other keys. Atomic.
bool setCurrentLibrary(const QString& libraryPath, QString* error = nullptr);
// The current library's path from the preferences, when they name one.
std::optional<QString> currentLibraryPath();

} // namespace PHPhotosPreferences
