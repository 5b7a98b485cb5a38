/*
 * Reads and writes one entry of a property list, the current library's path kept as bytes.
 * setCurrentLibrary() encodes the path with bookmarkForPath() and merges it into what the file
 * already holds; currentLibraryPath() goes the other way and decodes through resolveBookmark().
 * Nothing is cached, so each call works from the file as it is at that moment.
 */
#include "platform/photos/PHPhotosPreferences.h"

#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace PHPhotosPreferences {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/photolibrary/photolibrary.plist");
}

// A relative path is taken from the working directory of the moment, so the stored form stays
// valid later. "/a/b/../Lib.photolibrary/" becomes "/a/Lib.photolibrary". Whether a library exists
// there is not checked.
QByteArray bookmarkForPath(const QString& libraryPath)
{
    return QDir::cleanPath(QFileInfo(libraryPath).absoluteFilePath()).toUtf8();
}

std::optional<QString> resolveBookmark(const QByteArray& bookmark)
{
    const QString text = QString::fromUtf8(bookmark);
    if (text.isEmpty() || !QDir::isAbsolutePath(text) || text.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(text);
}

bool setCurrentLibrary(const QString& libraryPath, QString* error)
{
    QVariantMap preferences;
    // A missing file is the normal first use and starts from an empty map. A file that exists but
    // is unreadable or not a dictionary ends the call, since writing over it would lose its other
    // keys.
    if (QFileInfo::exists(path())) {
        QString readError;
        const auto existing = PropertyList::read(path(), &readError);
        if (!existing || existing->userType() != QMetaType::QVariantMap) {
            if (error)
                *error = QStringLiteral("The preferences \"%1\" cannot be read: %2").arg(path(), readError);
            return false;
        }
        preferences = existing->toMap();
    }
    preferences.insert(kLibraryBookmarkKey, bookmarkForPath(libraryPath));
    if (!QDir().mkpath(QFileInfo(path()).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder of \"%1\" cannot be made").arg(path());
        return false;
    }
    return PropertyList::write(path(), preferences, PropertyList::Format::Xml, error);
}

std::optional<QString> currentLibraryPath()
{
    const auto preferences = PropertyList::read(path());
    if (!preferences || preferences->userType() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant bookmark = preferences->toMap().value(kLibraryBookmarkKey);
    // The type is checked first because toByteArray() would also convert a string, and only real
    // data counts as a bookmark.
    if (bookmark.userType() != QMetaType::QByteArray)
        return std::nullopt;
    return resolveBookmark(bookmark.toByteArray());
}

} // namespace PHPhotosPreferences
