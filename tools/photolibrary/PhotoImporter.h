#pragma once

#include "platform/photos/PHPhotoLibrary.h"

#include <QStringList>

// Adds files and folders (recursively) to a library: photos and videos, in place or copied into the library.
// Files whose content is in the library already are skipped: a hash of the whole file finds candidates, a
// byte-for-byte comparison confirms them. Everything found is added in one transaction, and with copies only once
// they are on the disk.
class PhotoImporter {
public:
    struct Result {
        int imported = 0;
        int duplicates = 0;
        QStringList failures; // "<file>: <why>" for files that could not be read; the others are imported
        QStringList warnings; // "<file>: <what>" for imported files whose metadata was partly damaged
        QString fatal;        // set when nothing was imported (a bad path, the library refused)
        QStringList importedIdentifiers;
        bool ok() const { return fatal.isEmpty() && failures.isEmpty(); }
    };

    PhotoImporter(PHPhotoLibraryPtr library, bool copy) : m_library(std::move(library)), m_copy(copy) { }

    Result run(const QStringList& paths);

    // Identifies a file's content for duplicate detection: its size and a hash of all its bytes. Empty when the
    // file cannot be read.
    static QString contentKey(const QString& path);

private:
    PHPhotoLibraryPtr m_library;
    bool m_copy;
};
