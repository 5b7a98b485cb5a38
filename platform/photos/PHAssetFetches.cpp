/*
 * Turns PHAsset's static fetch calls into a FetchQuery and a library to run it on. Fetches of all
 * photos or by identifier pass straight to shared helpers; those tied to a collection or to
 * keywords build the query here, because they also take the library from the objects they are
 * given. The finished query moves into fetch, which makes the result.
 */
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/internal/Fetching.h"

using namespace PhotosInternal;

namespace {

// The photos of an album, or its key photos. A transient collection reads the library its own query read.
PHFetchResult<PHAsset> fetchInCollection(FetchKind kind, const PHAssetCollection& collection, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = kind;
    query.options = options;
    // The query shares ownership of the collection, so the collection must already be held by a
    // shared_ptr; shared_from_this throws for one that is not.
    query.collection = std::static_pointer_cast<const PHAssetCollection>(collection.shared_from_this());
    query.rowId = collection.rowId();
    std::shared_ptr<LibraryCore> library = collection.libraryCore();
    if (!library && collection.transientQuery())
        library = libraryFor(collection.transientQuery()->options, nullptr);
    return fetch<PHAsset>(std::move(query), library);
}

} // namespace

PHFetchResult<PHAsset> PHAsset::fetchAssets(const PHFetchOptions& options)
{
    return fetchAll<PHAsset>(FetchKind::AssetsAll, options);
}

PHFetchResult<PHAsset> PHAsset::fetchAssets(const QStringList& localIdentifiers, const PHFetchOptions& options)
{
    return fetchNamed<PHAsset>(FetchKind::AssetsWithIdentifiers, localIdentifiers, options);
}

PHFetchResult<PHAsset> PHAsset::fetchAssets(const PHAssetCollection& collection, const PHFetchOptions& options)
{
    return fetchInCollection(FetchKind::AssetsInCollection, collection, options);
}

PHFetchResult<PHAsset> PHAsset::fetchAssetsForKeywords(const std::vector<std::shared_ptr<const PHKeyword>>& keywords,
                                                       const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::AssetsForKeywords;
    query.options = options;
    std::shared_ptr<LibraryCore> library;
    for (const auto& keyword : keywords) {
        // Null entries are skipped and add no row id. The library comes from the first keyword
        // that has one; a row id means something only within its own library, so the keywords have
        // to share one.
        if (!keyword)
            continue;
        query.rowIds.push_back(keyword->rowId());
        if (!library)
            library = keyword->libraryCore();
    }
    return fetch<PHAsset>(std::move(query), library);
}

PHFetchResult<PHAsset> PHAsset::fetchKeyAssets(const PHAssetCollection& collection, const PHFetchOptions& options)
{
    return fetchInCollection(FetchKind::KeyAssetsInCollection, collection, options);
}
