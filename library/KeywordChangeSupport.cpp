/*
 * Supports keyword changes with lookups, creation and a check of who carries a keyword. Both
 * lookups compare titles again after the fetch, so a looser match by the library cannot pass for
 * the requested keyword. Nothing is cached: each call asks the library anew.
 */
#include "library/KeywordChangeSupport.h"

#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeywordChangeRequest.h"

namespace KeywordChangeSupport {

KeywordMap keywordsByTitle(const QStringList& titles)
{
    KeywordMap map;
    const QSet<QString> wanted(titles.begin(), titles.end());
    PHKeyword::fetchKeywords(titles, PhotoLibraryManager::makeFetchOptions())
        .enumerateObjects([&](const PHKeywordPtr& keyword, int, bool&) {
            if (keyword->title() && wanted.contains(*keyword->title()))
                map.insert(*keyword->title(), keyword);
        });
    return map;
}

PHKeywordPtr firstKeywordTitled(const QString& title)
{
    PHKeywordPtr found;
    PHKeyword::fetchKeywords({title}, PhotoLibraryManager::makeFetchOptions())
        .enumerateObjects([&](const PHKeywordPtr& keyword, int, bool& stop) {
            // An absent title never equals a string, so untitled keywords are passed over without
            // a separate test.
            if (keyword->title() == title) {
                found = keyword;
                stop = true;
            }
        });
    return found;
}

PHObjectPtr makeKeyword(const std::optional<QString>& title, const std::optional<QString>& shortcut)
{
    const auto request = PHKeywordChangeRequest::creationRequestForKeyword();
    if (!request)
        return nullptr;
    request->setTitle(title);
    // A missing shortcut leaves the request untouched, whereas a missing title is handed on as it
    // is.
    if (shortcut)
        request->setShortcut(shortcut);
    // The keyword does not exist until the change is carried out, so the placeholder stands for it
    // within the same change.
    return request->placeholderForCreatedKeyword();
}

QSet<QString> titlesOf(const PHAsset& photo)
{
    return PHAssetExtension::morvaneFetchKeywordTitles(photo).value_or(QSet<QString>());
}

bool onlyCarriedBy(const PHKeywordPtr& keyword, const std::function<bool(const PHAssetPtr&)>& isLosingIt)
{
    const PHFetchResult<PHAsset> carriers =
        PHAsset::fetchAssetsForKeywords({keyword},
                                        PhotoLibraryManager::makeFetchOptions());
    if (carriers.isNull() || carriers.isFailed())
        return false;
    // Starts true, so a keyword that no photo carries passes without isLosingIt being called; one
    // photo that keeps it settles the answer.
    bool all = true;
    carriers.enumerateObjects([&](const PHAssetPtr& photo, int, bool& stop) {
        if (!isLosingIt(photo)) {
            all = false;
            stop = true;
        }
    });
    return all;
}

} // namespace KeywordChangeSupport
