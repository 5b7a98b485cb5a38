#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/internal/Fetching.h"

using namespace PhotosInternal;

namespace {

std::shared_ptr<const PHAssetCollection> sharedCollection(const PHAssetCollection& collection)
{
    return std::static_pointer_cast<const PHAssetCollection>(collection.shared_from_this());
}

} // namespace

PHFetchResult<PHAsset> PHAsset::fetchAssets(const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::AssetsAll;
    query.options = options;
    return fetch<PHAsset>(std::move(query));
}

PHFetchResult<PHAsset> PHAsset::fetchAssets(const QStringList& localIdentifiers, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::AssetsWithIdentifiers;
    query.options = options;
    query.strings = localIdentifiers;
    return fetch<PHAsset>(std::move(query));
}

PHFetchResult<PHAsset> PHAsset::fetchAssets(const PHAssetCollection& collection, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::AssetsInCollection;
    query.options = options;
    query.collection = sharedCollection(collection);
    query.rowId = collection.rowId();
    std::shared_ptr<LibraryCore> library = collection.libraryCore();
    if (!library && collection.transientQuery())
        library = libraryFor(collection.transientQuery()->options, nullptr);
    return fetch<PHAsset>(std::move(query), library);
}

PHFetchResult<PHAsset> PHAsset::fetchAssetsForKeywords(const std::vector<std::shared_ptr<const PHKeyword>>& keywords,
                                                       const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::AssetsForKeywords;
    query.options = options;
    std::shared_ptr<LibraryCore> library;
    for (const auto& keyword : keywords) {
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
    FetchQuery query;
    query.kind = FetchKind::KeyAssetsInCollection;
    query.options = options;
    query.collection = sharedCollection(collection);
    query.rowId = collection.rowId();
    std::shared_ptr<LibraryCore> library = collection.libraryCore();
    if (!library && collection.transientQuery())
        library = libraryFor(collection.transientQuery()->options, nullptr);
    return fetch<PHAsset>(std::move(query), library);
}
