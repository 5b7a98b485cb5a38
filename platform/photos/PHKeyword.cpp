#include "platform/photos/PHKeyword.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/Fetching.h"
#include "platform/photos/internal/LibraryCore.h"

#include <cstdio>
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
        auto& entry = askers[rowIds[size_t(index)]];
        if (entry.empty())
            wanted.push_back(rowIds[size_t(index)]);
        entry.push_back(slot);
    }
    if (wanted.empty())
        return titles;
    const auto core = libraryFor(options, assets.data()->core());
    QString error;
    std::vector<AssetKeywordTitle> rows;
    if (!core)
        error = QStringLiteral("No photo library is open");
    else if (std::optional<PHError> injected = core->takeInjectedFetchFailure(PHObjectKind::Keyword))
        error = injected->description;
    else if (auto db = core->connection(&error))
        rows = runKeywordTitlesQuery(*db, wanted, options, &error);
    else if (error.isEmpty())
        error = QStringLiteral("The library's database cannot be opened");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "Photo library fetch failed: %s\n", qPrintable(error));
        if (failure)
            *failure = PHError{PHStrings::errorDomain(), PHErrorCode::Internal, error};
        return titles;
    }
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
