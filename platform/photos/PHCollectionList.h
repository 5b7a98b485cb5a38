#pragma once

#include "platform/photos/PHCollection.h"

// A folder of albums and folders.
class PHCollectionList final : public PHCollection {
public:
    PHCollectionList(QString localIdentifier, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library,
                     std::optional<QString> title, QDateTime creationDate, PHCollectionListType type,
                     PHCollectionListSubtype subtype);

    PHObjectKind objectKind() const override { return PHObjectKind::CollectionList; }

    PHCollectionListType collectionListType() const { return m_type; }
    PHCollectionListSubtype collectionListSubtype() const { return m_subtype; }

    bool canPerformEditOperation(PHCollectionEditOperation operation) const override;
    bool canContainAssets() const override { return false; }
    bool canContainCollections() const override { return true; }

    // The top level of the user's albums and folders, in order; user smart albums only with includeUserSmartAlbums.
    static PHFetchResult<PHCollection> fetchTopLevelUserCollections(const PHFetchOptions& options);
    static PHFetchResult<PHCollectionList> fetchCollectionLists(const QStringList& localIdentifiers,
                                                                const PHFetchOptions& options);
    // The folder that holds `collection`; empty at the top level.
    static PHFetchResult<PHCollectionList> fetchCollectionListsContainingCollection(const PHCollection& collection,
                                                                                    const PHFetchOptions& options);

private:
    PHCollectionListType m_type;
    PHCollectionListSubtype m_subtype;
};

using PHCollectionListPtr = std::shared_ptr<const PHCollectionList>;
