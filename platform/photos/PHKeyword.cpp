#include "platform/photos/PHKeyword.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/internal/Fetching.h"

using namespace PhotosInternal;

PHKeyword::PHKeyword(QString localIdentifier, qint64 rowId, std::weak_ptr<LibraryCore> library,
                     std::optional<QString> title, std::optional<QString> shortcut)
    : PHObject(std::move(localIdentifier), rowId, std::move(library)), m_title(std::move(title)),
      m_shortcut(std::move(shortcut))
{
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywords(const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::KeywordsAll;
    query.options = options;
    return fetch<PHKeyword>(std::move(query));
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywords(const QStringList& titles, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::KeywordsWithTitles;
    query.options = options;
    query.strings = titles;
    return fetch<PHKeyword>(std::move(query));
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywordsWithLocalIdentifiers(const QStringList& localIdentifiers,
                                                                      const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::KeywordsWithIdentifiers;
    query.options = options;
    query.strings = localIdentifiers;
    return fetch<PHKeyword>(std::move(query));
}

PHFetchResult<PHKeyword> PHKeyword::fetchKeywordsForAsset(const PHAsset& asset, const PHFetchOptions& options)
{
    FetchQuery query;
    query.kind = FetchKind::KeywordsForAsset;
    query.options = options;
    query.rowId = asset.rowId();
    return fetch<PHKeyword>(std::move(query), asset.libraryCore());
}
