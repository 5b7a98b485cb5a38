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
