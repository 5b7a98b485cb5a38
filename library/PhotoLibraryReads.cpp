/*
 * Reads photos, collections and keywords from the library again by their local identifiers, and
 * answers questions about an album's content. The refetch methods share one template from the
 * header and supply just the fetch for their type. Each call fetches anew; no result is kept
 * between calls.
 */
#include "library/PhotoLibraryReads.h"

#include "library/PhotoLibraryManager.h"

#include <QHash>

PHFetchOptions PhotoLibraryReads::optionsOrDefault(const std::optional<PHFetchOptions>& options)
{
    return options ? *options : PhotoLibraryManager::makeFetchOptions();
}

AssetList PhotoLibraryReads::fetchAssetsByLocalIdentifier(const QStringList& localIdentifiers,
                                                         const std::optional<PHFetchOptions>& options)
{
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(localIdentifiers, optionsOrDefault(options));
    // The hash restores the caller's order, whatever order the fetch gives. Asking for C, A and a
    // missing X returns C, A; an identifier given twice returns its photo twice.
    QHash<QString, PHAssetPtr> byIdentifier;
    for (const PHAssetPtr& asset : result)
        byIdentifier.insert(asset->localIdentifier(), asset);
    AssetList assets;
    assets.reserve(size_t(localIdentifiers.size()));
    for (const QString& identifier : localIdentifiers) {
        // An unknown identifier gives a null pointer and is left out, so positions in the result
        // need not match those in the input.
        if (PHAssetPtr asset = byIdentifier.value(identifier))
            assets.push_back(std::move(asset));
    }
    return assets;
}

// The photos come in the order of the fetch result, unlike those of fetchAssetsByLocalIdentifier,
// which follow the input.
AssetList PhotoLibraryReads::refetchAssets(const AssetList& assets, const std::optional<PHFetchOptions>& options)
{
    return refetch<PHAsset>(assets, options, [](const QStringList& identifiers, const PHFetchOptions& fetchOptions) {
        return PHAsset::fetchAssets(identifiers, fetchOptions);
    });
}

std::vector<PHAssetCollectionPtr> PhotoLibraryReads::refetchAssetCollections(
  const std::vector<PHAssetCollectionPtr>& collections, const std::optional<PHFetchOptions>& options)
{
    return refetch<PHAssetCollection>(
        collections, options, [](const QStringList& identifiers, const PHFetchOptions& fetchOptions) {
            return PHAssetCollection::fetchAssetCollections(identifiers, fetchOptions);
        });
}

std::vector<PHKeywordPtr> PhotoLibraryReads::refetchKeywords(const std::vector<PHKeywordPtr>& keywords,
                                                             const std::optional<PHFetchOptions>& options)
{
    return refetch<PHKeyword>(keywords, options, &PHKeyword::fetchKeywordsWithLocalIdentifiers);
}

PHFetchResult<PHAsset> PhotoLibraryReads::albumList(const PHAssetCollection& album)
{
    return PHAsset::fetchAssets(album, PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(
                                           album, PhotoLibraryManager::makeFetchOptions()));
}

bool PhotoLibraryReads::collectionContainsAllAssets(const AssetList& assets, const PHAssetCollection& collection)
{
    // An empty list counts as not contained.
    if (assets.empty())
        return false;
    PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    // Narrows the collection to the given photos, so equal counts mean that none is absent. With
    // A, B and C given and C outside the collection, the count is 2 against 3. The comparison
    // relies on each photo being given once.
    options.setPredicate(PHPredicate::localIdentifierIn(localIdentifiers(assets)));
    return PHAsset::fetchAssets(collection, options).count() == int(assets.size());
}
