/*
 * Works out what may be edited in an album and builds the queries that find albums. The permission
 * answers come from the stored properties alone, so they ask no database. The fetch functions
 * describe their search in a FetchQuery and hand it on, while a transient collection keeps the
 * query of an existing result to be run again later. Whether such a query is present is what marks
 * a collection as transient, and a transient collection refuses every edit.
 */
#include "platform/photos/PHAssetCollection.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/internal/Fetching.h"
#include "platform/photos/internal/Identifiers.h"

using namespace PhotosInternal;

PHAssetCollection::PHAssetCollection(QString localIdentifier, qint64 rowId, std::weak_ptr<LibraryCore> library,
                                     std::optional<QString> title, QDateTime creationDate, Properties properties,
                                     std::shared_ptr<const FetchQuery> transientQuery)
    : PHCollection(std::move(localIdentifier), rowId, std::move(library), std::move(title), std::move(creationDate)),
      m_properties(std::move(properties)), m_transientQuery(std::move(transientQuery))
{
}

bool PHAssetCollection::isOwnedCloudSharedAlbum() const
{
    return m_properties.subtype == PHAssetCollectionSubtype::AlbumCloudShared && m_properties.owned;
}

bool PHAssetCollection::canContributeToCloudSharedAlbum() const
{
    // Ownership is enough by itself, even with canContribute false. A user with owned false and
    // canContribute true passes here but not in isOwnedCloudSharedAlbum.
    return m_properties.subtype == PHAssetCollectionSubtype::AlbumCloudShared
        && (m_properties.owned || m_properties.canContribute);
}

bool PHAssetCollection::canPerformEditOperation(PHCollectionEditOperation operation) const
{
    // Tested before the subtype, so a collection over a query stays uneditable whatever properties
    // it was constructed with.
    if (isTransient())
        return false;
    using Op = PHCollectionEditOperation;
    switch (m_properties.subtype) {
    case PHAssetCollectionSubtype::AlbumRegular:
        // AlbumRegular is also the default subtype of Properties, so the type is checked too: a
        // smart album left with that default gets no edits, a real album gets all of them.
        return m_properties.type == PHAssetCollectionType::Album;
    case PHAssetCollectionSubtype::AlbumCloudShared:
        if (m_properties.owned)
            return operation == Op::AddContent || operation == Op::RemoveContent || operation == Op::Rename
                || operation == Op::Delete;
        // A contributor may add photos but not remove them, nor rename or delete the album.
        return operation == Op::AddContent && m_properties.canContribute;
    // The photos follow from the rule, so there is no content to add or remove by hand.
    case PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum:
        return operation == Op::Rename || operation == Op::Delete;
    default:
        return false; // smart albums of the library and the photo stream cannot be edited
    }
}

PHFetchResult<PHAssetCollection> PHAssetCollection::fetchAssetCollections(const QStringList& localIdentifiers,
                                                                          const PHFetchOptions& options)
{
    return fetchNamed<PHAssetCollection>(FetchKind::AssetCollectionsWithIdentifiers, localIdentifiers, options);
}

PHFetchResult<PHAssetCollection> PHAssetCollection::fetchAssetCollections(PHAssetCollectionType type,
                                                                          PHAssetCollectionSubtype subtype,
                                                                          const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::AssetCollectionsWithType;
    query.options = options;
    query.type = int(type);
    query.subtype = qint64(subtype);
    return fetch<PHAssetCollection>(std::move(query));
}

PHFetchResult<PHAssetCollection> PHAssetCollection::fetchAssetCollectionsContainingAsset(const PHAsset& asset,
                                                                                         PHAssetCollectionType type,
                                                                                         const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::AssetCollectionsContainingAsset;
    query.options = options;
    query.type = int(type);
    // A row id has meaning only within one library, so the fetch below is given the photo's own
    // library.
    query.rowId = asset.rowId();
    return fetch<PHAssetCollection>(std::move(query), asset.libraryCore());
}

std::shared_ptr<const PHAssetCollection> PHAssetCollection::transientAssetCollection(
    const PHFetchResult<PHAsset>& fetchResult, const QString& title)
{
    std::shared_ptr<const FetchQuery> query;
    std::weak_ptr<LibraryCore> library;
    if (!fetchResult.isNull()) {
        query = fetchResult.data()->query();
        library = fetchResult.data()->core();
    }
    // Also reached when the result is not null but has no query. Some query must be set, because
    // isTransient tests the pointer and a null one would make this an ordinary collection.
    if (!query) {
        auto empty = std::make_shared<FetchQuery>();
        empty->kind = FetchKind::AssetsWithIdentifiers; // no identifiers: finds nothing
        query = empty;
    }
    // The collection keeps the library the query ran on, so its refetches read that library.
    Properties properties;
    properties.type = PHAssetCollectionType::SmartAlbum;
    properties.subtype = PHAssetCollectionSubtype::SmartAlbumGeneric;
    properties.canContribute = false;
    // Row id 0 stands for no row, as the collection is not stored. The new uuid gives each call
    // its own identifier, even for the same fetch result.
    return std::make_shared<const PHAssetCollection>(newUuid() + kTransientSuffix, 0, library, title,
                                                     QDateTime::currentDateTimeUtc(), properties, query);
}

PHFetchOptions PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(const PHAssetCollection& collection,
                                                                         const PHFetchOptions& options)
{
    (void)collection;
    // Works on a copy: the caller's options stay as they are and their other settings carry over.
    PHFetchOptions ownOrder = options;
    ownOrder.setUsesCollectionOwnOrder(true);
    return ownOrder;
}
