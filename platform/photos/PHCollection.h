#pragma once

#include "platform/photos/PHObject.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class PHAssetCollection;
class PHCollectionList;
class PHFetchOptions;
template <class T> class PHFetchResult;

// Base of albums (PHAssetCollection) and folders (PHCollectionList). Fetches of collections may hold both; test
// the kind with asAssetCollection() / asCollectionList().
class PHCollection : public PHObject {
public:
    std::optional<QString> localizedTitle() const { return m_title; }
    QDateTime creationDate() const { return m_creationDate; }
    virtual bool canPerformEditOperation(PHCollectionEditOperation operation) const = 0;
    virtual bool canContainAssets() const = 0;
    virtual bool canContainCollections() const = 0;

    std::shared_ptr<const PHAssetCollection> asAssetCollection() const;
    std::shared_ptr<const PHCollectionList> asCollectionList() const;

    // The children of a folder in their order: albums, folders and, with includeUserSmartAlbums, user smart albums.
    static PHFetchResult<PHCollection> fetchCollectionsInCollectionList(const PHCollectionList& list,
                                                                         const PHFetchOptions& options);

protected:
    PHCollection(QString localIdentifier, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library,
                 std::optional<QString> title, QDateTime creationDate)
        : PHObject(std::move(localIdentifier), rowId, std::move(library)), m_title(std::move(title)),
          m_creationDate(std::move(creationDate))
    {
    }

private:
    std::optional<QString> m_title;
    QDateTime m_creationDate;
};

using PHCollectionPtr = std::shared_ptr<const PHCollection>;
