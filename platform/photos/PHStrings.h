/*
 * Each text is made by an inline function that returns a new QString, so the header can be
 * included anywhere and holds no state. Paths and details are filled into numbered placeholders.
 */
#pragma once

// The photo library's texts: error messages, names and file names, in one place.

#include <QString>

namespace PHStrings {

inline QString libraryExtension() { return QStringLiteral(".photolibrary"); }
// Spells out the same ending as libraryExtension(), so the two must change together.
inline QString systemLibraryName() { return QStringLiteral("Photos Library.photolibrary"); }
inline QString errorDomain() { return QStringLiteral("PHPhotosErrorDomain"); }

inline QString libraryMissing(const QString& path) { return QStringLiteral("No photo library at \"%1\".").arg(path); }
inline QString notALibrary(const QString& path) { return QStringLiteral("\"%1\" is not a photo library.").arg(path); }
// `why` is followed by a full stop here, so it should come without one.
inline QString libraryUnreadable(const QString& path, const QString& why)
{
    return QStringLiteral("The photo library \"%1\" cannot be opened: %2.").arg(path, why);
}
inline QString libraryTooNew(const QString& path, int version, int supported)
{
    return QStringLiteral("The photo library \"%1\" was made by a newer version (format %2; this version reads up to %3).")
        .arg(path)
        .arg(version)
        .arg(supported);
}
inline QString libraryNameNeedsExtension(const QString& path)
{
    // The ending comes from libraryExtension(), so the message follows any change to it.
    return QStringLiteral("A photo library's name must end in \"%1\": \"%2\".").arg(libraryExtension(), path);
}
inline QString libraryAlreadyExists(const QString& path)
{
    return QStringLiteral("\"%1\" already exists and is not empty.").arg(path);
}
inline QString libraryCannotBeCreated(const QString& path)
{
    return QStringLiteral("The photo library \"%1\" cannot be created").arg(path);
}

} // namespace PHStrings
