/*
 * Declares the shared library reads and defines their templates, which have to be visible wherever
 * they are instantiated. Going through identifiers is the common path: refetch turns objects into
 * identifiers, runs the caller's fetch and unpacks the result into a vector. translateIndexes
 * instead goes through the objects themselves, from a position in one fetch result to the position
 * in another. Everything is static and keeps no state.
 */
#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"

#include <QStringList>

#include <optional>
#include <set>

// The reads several views share: photos by local identifier, objects read again, indexes carried from one fetch
// result to another. Absent options mean the manager's fetch options.
class PhotoLibraryReads {
public:
    // Static functions only, so no instance can be made.
    PhotoLibraryReads() = delete;

    // Keeps the order of the identifiers and leaves out those that are not found.
    static AssetList fetchAssetsByLocalIdentifier(const QStringList& localIdentifiers,
                                                  const std::optional<PHFetchOptions>& options = std::nullopt);
    // `fetch` is called with the identifiers and the resolved options, and has to return a
    // PHFetchResult<T>. The order and any gaps are those of that result.
    template <class T, class Fetch>
    static std::vector<std::shared_ptr<const T>> refetch(const std::vector<std::shared_ptr<const T>>& objects,
                                                         const std::optional<PHFetchOptions>& options, Fetch fetch);
    static AssetList refetchAssets(const AssetList& assets,
                                   const std::optional<PHFetchOptions>& options = std::nullopt);
    static std::vector<PHAssetCollectionPtr>
    refetchAssetCollections(const std::vector<PHAssetCollectionPtr>& collections,
                            const std::optional<PHFetchOptions>& options = std::nullopt);
    static std::vector<PHKeywordPtr> refetchKeywords(const std::vector<PHKeywordPtr>& keywords,
                                                     const std::optional<PHFetchOptions>& options = std::nullopt);
    // Gives one entry for each index, in ascending index order, so entries can be paired with the
    // set again.
    template <class T>
    static std::vector<int> translateIndexes(const std::set<int>& indexes, const PHFetchResult<T>& source,
                                             const PHFetchResult<T>& target);
    // False for an empty list; the photos should be distinct, because the answer comes from
    // comparing counts.
    static bool collectionContainsAllAssets(const AssetList& assets, const PHAssetCollection& collection);
    // The album's photos in its own order, as the library has them now.
    static PHFetchResult<PHAsset> albumList(const PHAssetCollection& album);
    // Keeps order and duplicates; every pointer has to be non-null, as each is dereferenced.
    template <class T> static QStringList localIdentifiers(const std::vector<std::shared_ptr<const T>>& objects);

private:
    // The given options, else new ones bound to the manager's library.
    static PHFetchOptions optionsOrDefault(const std::optional<PHFetchOptions>& options);
};

template <class T> QStringList PhotoLibraryReads::localIdentifiers(const std::vector<std::shared_ptr<const T>>& objects)
{
    QStringList identifiers;
    identifiers.reserve(qsizetype(objects.size()));
    for (const auto& object : objects)
        identifiers.append(object->localIdentifier());
    return identifiers;
}

template <class T, class Fetch>
std::vector<std::shared_ptr<const T>> PhotoLibraryReads::refetch(const std::vector<std::shared_ptr<const T>>& objects,
                                                                 const std::optional<PHFetchOptions>& options,
                                                                 Fetch fetch)
{
    const PHFetchResult<T> result = fetch(localIdentifiers(objects), optionsOrDefault(options));
    // A null result becomes an empty vector, so callers can't tell it from a fetch that found
    // nothing.
    if (result.isNull())
        return {};
    return result.allObjects();
}

template <class T>
std::vector<int> PhotoLibraryReads::translateIndexes(const std::set<int>& indexes, const PHFetchResult<T>& source,
                                                     const PHFetchResult<T>& target)
{
    std::vector<int> translated;
    translated.reserve(indexes.size());
    for (int index : indexes) {
        // An index outside the source becomes PHNotFound instead of being dropped, which keeps the
        // entries aligned. With source A, B, C, target C, A and indexes 0, 2, 9, the result is 1,
        // 0, PHNotFound.
        const auto object = index >= 0 && index < source.count() ? source.objectAt(index) : nullptr;
        translated.push_back(object ? target.indexOf(*object) : PHNotFound);
    }
    return translated;
}
