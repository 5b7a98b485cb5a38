#pragma once

#include <QString>

#include <memory>

namespace PhotosInternal {
class LibraryCore;
}

class PHPhotoLibrary;
using PHPhotoLibraryPtr = std::shared_ptr<PHPhotoLibrary>;

// One photo library: a folder "<Name>.photolibrary" with its database, copied originals and thumbnail cache.
// Opening the same folder twice while it is open gives the same object.
class PHPhotoLibrary : public std::enable_shared_from_this<PHPhotoLibrary> {
public:
    // Opens an existing library; null with a message in `error` for a missing, unreadable, foreign or newer one.
    static PHPhotoLibraryPtr open(const QString& path, QString* error = nullptr);
    // Makes a new empty library; the path must end in ".photolibrary" and must not exist (or be an empty folder).
    static PHPhotoLibraryPtr create(const QString& path, QString* error = nullptr);
    // The system library, $XDG_DATA_HOME/photolibrary/Photos Library.photolibrary, made empty on first use.
    static PHPhotoLibraryPtr sharedPhotoLibrary(QString* error = nullptr);
    static QString systemLibraryPath();
    // The library that fetches with unbound options read: the one opened last that is still open, else the
    // system library.
    static PHPhotoLibraryPtr defaultLibrary();

    ~PHPhotoLibrary();

    QString path() const;
    QString name() const;
    QString uuid() const;
    QString originalsPath() const;
    QString thumbnailsPath() const;
    // A printable text naming the library and its folder.
    QString description() const;
    // Photos in the library's trash (hidden from every fetch).
    int trashedAssetCount() const;

    // Internal: the storage shared with fetched objects.
    const std::shared_ptr<PhotosInternal::LibraryCore>& core() const { return m_core; }

private:
    explicit PHPhotoLibrary(std::shared_ptr<PhotosInternal::LibraryCore> core);
    static PHPhotoLibraryPtr adopt(std::shared_ptr<PhotosInternal::LibraryCore> core);

    std::shared_ptr<PhotosInternal::LibraryCore> m_core;
};
