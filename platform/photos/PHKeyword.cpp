/*
 * Fetches keywords as result objects, or just their titles and title counts, for one photo or
 * many. The simple fetches pass a fetch kind and the options to shared templates. The batch reads
 * collect photo row ids, ask the database once for all of them and deal the rows back to the
 * photos that asked. They settle on a library first, because a row id has meaning only in its own
 * database. A failed batch read is printed, then stored in the results or copied to the caller's
 * PHError, so empty output can be told from failure.
 */
#include "platform/photos/PHKeyword.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/Fetching.h"
#include "platform/photos/internal/LibraryCore.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>

using namespace PhotosInternal;

PHKeyword::PHKeyword(QString localIdentifier, qint64 rowId, std::weak_ptr<LibraryCore> library,
                     std::optional<QString> title, std::optional<QString> shortcut)
    : PHObject(std::move(localIdentifier), rowId, std::move(library)), m_title(std::move(title)),
      m_shortcut(std::move(shortcut))
{
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywords(const PHFetchOptions& options)
{
    return fetchAll<PHKeyword>(FetchKind::KeywordsAll, options);
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywords(const QStringList& titles, const PHFetchOptions& options)
{
    return fetchNamed<PHKeyword>(FetchKind::KeywordsWithTitles, titles, options);
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywordsWithLocalIdentifiers(const QStringList& localIdentifiers,
                                                                      const PHFetchOptions& options)
{
    return fetchNamed<PHKeyword>(FetchKind::KeywordsWithIdentifiers, localIdentifiers, options);
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywordsForAsset(const PHAsset& asset, const PHFetchOptions& options)
{
    return fetchRelated<PHKeyword>(FetchKind::KeywordsForAsset, asset, options);
}

// Gives one result per entry of `assets`, in the same order, using a single keyword query when the
// photos share a library. Keyword objects are loaded once per distinct id and shared between the
// results. A null entry gets a result without objects here, but a null result on the path for
// mixed libraries.
std::vector<PHFetchResult<PHKeyword>> PHKeyword::fetchKeywordsForAssets(const std::vector<std::shared_ptr<const PHAsset>>& assets,
                                                                         const PHFetchOptions& options)
{
    std::vector<PHFetchResult<PHKeyword>> results;
    results.reserve(assets.size());
    // Photos of more than one library are read one by one, each from its own.
    std::shared_ptr<LibraryCore> library;
    for (const auto& asset : assets) {
        const auto core = asset ? asset->libraryCore() : nullptr;
        // Photos with cores A, null, A stay in the batch; A, B leaves it at the second photo.
        // `results` is still empty at that point, so the loop below can fill it from the start.
        if (library && core && core != library) {
            for (const auto& each : assets)
                results.push_back(each ? fetchKeywordsForAsset(*each, options) : PHFetchResult<PHKeyword>());
            return results;
        }
        library = library ? library : core;
    }
    const auto core = libraryFor(options, library);
    std::vector<qint64> wanted;
    wanted.reserve(assets.size());
    for (const auto& asset : assets)
        if (asset)
            wanted.push_back(asset->rowId());
    // One read as a single fetch would make it: the same failures, then the rows and their keyword objects.
    QString error;
    std::unordered_map<qint64, std::vector<std::shared_ptr<const PHObject>>> byAsset;
    if (!core) {
        error = QStringLiteral("No photo library is open");
    } else if (std::optional<PHError> injected = core->takeInjectedFetchFailure(PHObjectKind::Keyword)) {
        error = injected->description;
    } else if (auto db = core->connection(&error)) {
        // With no photo to ask about, the query is skipped and the read ends without an error.
        const std::vector<AssetKeywordTitle> rows = wanted.empty() ? std::vector<AssetKeywordTitle>()
                                                                   : runKeywordTitlesQuery(*db, wanted, options, &error);
        std::vector<qint64> ids;
        ids.reserve(rows.size());
        for (const AssetKeywordTitle& row : rows)
            ids.push_back(row.keywordId);
        // Keyword ids 7, 3, 7 become 3, 7, and a row with id 7 then finds its object at position
        // 1. `rows` is left unsorted, so each photo keeps its keywords in the order of the query.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        const auto objects = error.isEmpty() ? core->loadObjects(*db, PHObjectKind::Keyword, ids.data(), ids.size())
                                             : std::vector<std::shared_ptr<const PHObject>>();
        for (const AssetKeywordTitle& row : rows) {
            const size_t at = size_t(std::lower_bound(ids.begin(), ids.end(), row.keywordId) - ids.begin());
            // After a failed query `objects` is empty, so this test drops any rows that came with
            // the error. The lookup relies on loadObjects answering in the order of `ids`.
            if (at < objects.size() && objects[at])
                byAsset[row.assetId].push_back(objects[at]);
        }
    } else if (error.isEmpty()) {
        error = QStringLiteral("The library's database cannot be opened");
    }
    if (!error.isEmpty())
        std::fprintf(stderr, "Photo library fetch failed: %s\n", qPrintable(error));
    for (const auto& asset : assets) {
        // Each result carries its own single-photo query, because a later change is worked out
        // from the query a result remembers.
        FetchQuery query;
        query.kind = FetchKind::KeywordsForAsset;
        query.options = options;
        query.rowId = asset ? asset->rowId() : 0;
        std::vector<std::shared_ptr<const PHObject>> objects;
        // A null entry looks up row id 0, hence the test of `asset`. The objects are copied since
        // the same photo may be listed twice, and the lookup must come before `query` is moved
        // away.
        if (const auto found = byAsset.find(query.rowId); asset && found != byAsset.end())
            objects = found->second;
        auto data = std::make_shared<FetchResultData>(core, std::make_shared<const FetchQuery>(std::move(query)),
                                                      PHObjectKind::Keyword, std::move(objects));
        // One failed read marks the result of each entry, so none passes for a photo without
        // keywords.
        if (!error.isEmpty())
            data->setFailure(PHError{PHStrings::errorDomain(), PHErrorCode::Internal, error});
        results.push_back(PHFetchResult<PHKeyword>(std::move(data)));
    }
    return results;
}

namespace {

// Runs one keyword read on the library the options name, else `objectLibrary`; a failure is printed, handed to
// `failure` and gives false.
bool readKeywords(const PHFetchOptions& options, const std::shared_ptr<LibraryCore>& objectLibrary, PHError* failure,
                  const std::function<void(SqlConnection&, QString*)>& read)
{
    // The branches stop at the first failure. `read` returns nothing and reports trouble only
    // through the error text, so an empty text afterwards means success. The last branch supplies
    // a text for a connection that failed without giving one.
    const auto core = libraryFor(options, objectLibrary);
    QString error;
    if (!core)
        error = QStringLiteral("No photo library is open");
    else if (std::optional<PHError> injected = core->takeInjectedFetchFailure(PHObjectKind::Keyword))
        error = injected->description;
    else if (auto db = core->connection(&error))
        read(*db, &error);
    else if (error.isEmpty())
        error = QStringLiteral("The library's database cannot be opened");
    if (error.isEmpty())
        return true;
    std::fprintf(stderr, "Photo library fetch failed: %s\n", qPrintable(error));
    // Written only on failure: a PHError the caller reuses keeps its old content after a read that
    // worked.
    if (failure)
        *failure = PHError{PHStrings::errorDomain(), PHErrorCode::Internal, error};
    return false;
}

// An empty map means either no titles or a failed read, and `failure` tells which. Without row ids
// it returns before a library is looked for, so `failure` stays untouched even when none is open.
QHash<QString, qsizetype> countTitles(const std::vector<qint64>& rowIds, const PHFetchOptions& options,
                                      const std::shared_ptr<LibraryCore>& objectLibrary, PHError* failure)
{
    QHash<QString, qsizetype> counts;
    if (rowIds.empty())
        return counts;
    std::vector<std::pair<QString, qint64>> rows;
    if (!readKeywords(options, objectLibrary, failure, [&](SqlConnection& db, QString* error) {
            rows = runKeywordTitleCountsQuery(db, rowIds, options, error);
        }))
        return counts;
    counts.reserve(qsizetype(rows.size()));
    // QHash::insert replaces an earlier value, so the counts are right only if the query gives
    // each title in a single row.
    for (auto& [title, count] : rows)
        counts.insert(std::move(title), qsizetype(count));
    return counts;
}

} // namespace

// Gives one title list per entry of `indexes`, in that order, without making keyword objects. For
// six photos and indexes 4, 9, 4, slots 0 and 2 share one queried row id, while slot 1 is out of
// range and stays empty. After a failed read the lists are all empty.
std::vector<QStringList> PHKeyword::fetchKeywordTitlesForAssets(const PHFetchResult<PHAsset>& assets,
                                                                const std::vector<int>& indexes,
                                                                const PHFetchOptions& options, PHError* failure)
{
    std::vector<QStringList> titles(indexes.size());
    if (assets.isNull() || indexes.empty())
        return titles;
    // Photo row id → the askers that want its titles (an index may be asked for more than once).
    const std::vector<qint64>& rowIds = assets.data()->ids();
    std::unordered_map<qint64, std::vector<size_t>> askers;
    askers.reserve(indexes.size());
    std::vector<qint64> wanted;
    wanted.reserve(indexes.size());
    for (size_t slot = 0; slot < indexes.size(); ++slot) {
        const int index = indexes[slot];
        if (index < 0 || size_t(index) >= rowIds.size())
            continue;
        // Only the first asker adds the row id to `wanted`; later ones add just their slot.
        auto& entry = askers[rowIds[size_t(index)]];
        if (entry.empty())
            wanted.push_back(rowIds[size_t(index)]);
        entry.push_back(slot);
    }
    if (wanted.empty())
        return titles;
    std::vector<AssetKeywordTitle> rows;
    if (!readKeywords(options, assets.data()->core(), failure, [&](SqlConnection& db, QString* error) {
            rows = runKeywordTitlesQuery(db, wanted, options, error);
        }))
        return titles;
    for (const AssetKeywordTitle& row : rows) {
        if (!row.title)
            continue;
        const auto found = askers.find(row.assetId);
        if (found == askers.end())
            continue;
        for (size_t slot : found->second)
            titles[slot].append(*row.title);
    }
    return titles;
}

// Takes row ids straight from the fetch result, so no photo object is made. Indexes out of range
// are dropped.
QHash<QString, qsizetype> PHKeyword::fetchKeywordTitleCounts(const PHFetchResult<PHAsset>& assets,
                                                             const std::vector<int>& indexes,
                                                             const PHFetchOptions& options, PHError* failure)
{
    if (assets.isNull())
        return {};
    const std::vector<qint64>& ids = assets.data()->ids();
    std::vector<qint64> rowIds;
    rowIds.reserve(indexes.size());
    for (int index : indexes)
        if (index >= 0 && size_t(index) < ids.size())
            rowIds.push_back(ids[size_t(index)]);
    return countTitles(rowIds, options, assets.data()->core(), failure);
}

QHash<QString, qsizetype> PHKeyword::fetchKeywordTitleCounts(const std::vector<std::shared_ptr<const PHAsset>>& assets,
                                                             const PHFetchOptions& options, PHError* failure)
{
    // The photos' own rows: no refetch. Only photos of the library read count.
    std::shared_ptr<LibraryCore> library;
    // The first photo that still has a library decides which one is read, unless the options name
    // another.
    for (const auto& asset : assets)
        if (asset && (library = asset->libraryCore()))
            break;
    const std::shared_ptr<LibraryCore> read = libraryFor(options, library);
    std::vector<qint64> rowIds;
    rowIds.reserve(assets.size());
    // Row ids from another library could match unrelated photos in this one, so those photos are
    // left out of the counts.
    for (const auto& asset : assets)
        if (asset && asset->rowId() != 0 && asset->libraryCore() == read)
            rowIds.push_back(asset->rowId());
    return countTitles(rowIds, options, read, failure);
}
