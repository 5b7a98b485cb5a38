// PHAssetExtension: keyword titles and the star rating kept as keywords.

#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"

#include "platform/photos/PHKeyword.h"

#include <algorithm>

namespace PHAssetExtension {

// Maps 1 to "1 Star" and so on up to 5 to "5 Star", with no plural form. The other two tables are
// derived from this one, so a change of wording here reaches them all.
const QMap<int, QString>& starRatingKeywordTitles()
{
    static const QMap<int, QString> titles = [] {
        QMap<int, QString> table;
        for (int rating = 1; rating <= 5; ++rating)
            table.insert(rating, QStringLiteral("%1 Star").arg(rating));
        return table;
    }();
    return titles;
}

const QHash<QString, int>& starRatingByKeywordTitle()
{
    static const QHash<QString, int> ratings = [] {
        QHash<QString, int> table;
        const QMap<int, QString>& titles = starRatingKeywordTitles();
        for (auto it = titles.begin(); it != titles.end(); ++it)
            table.insert(it.value(), it.key());
        return table;
    }();
    return ratings;
}

const QSet<QString>& starRatingKeywordTitleSet()
{
    static const QSet<QString> set = [] {
        QSet<QString> titles;
        for (const QString& title : starRatingKeywordTitles())
            titles.insert(title);
        return titles;
    }();
    return set;
}

std::optional<QSet<QString>> morvaneFetchKeywordTitles(const PHAsset& asset)
{
    const PHFetchResult<PHKeyword> keywords =
        PHKeyword::fetchKeywordsForAsset(asset, PhotoLibraryManager::makeFetchOptions());
    // Keeps "could not be read" apart from "has no keywords", which gives an empty set.
    if (keywords.isNull() || keywords.isFailed())
        return std::nullopt;
    QSet<QString> titles;
    for (const PHKeywordPtr& keyword : keywords) {
        if (const std::optional<QString> title = keyword->title())
            titles.insert(*title);
    }
    return titles;
}

int starRatingOfKeywordTitles(const QStringList& titles)
{
    int rating = 0;
    const QHash<QString, int>& ratings = starRatingByKeywordTitle();
    // Titles that are not star keywords count as 0 and change nothing: "2 Star", "Paris", "4 Star"
    // takes the rating from 0 to 2, 2 and then 4. The match is exact, so "4 star" counts as 0.
    for (const QString& title : titles)
        rating = std::max(rating, ratings.value(title, 0));
    return rating;
}

int starRating(const PHAsset& asset)
{
    const PHFetchResult<PHKeyword> keywords =
        PHKeyword::fetchKeywordsForAsset(asset, PhotoLibraryManager::makeFetchOptions());
    QStringList titles;
    for (const PHKeywordPtr& keyword : keywords) {
        if (const std::optional<QString> title = keyword->title())
            titles.append(*title);
    }
    return starRatingOfKeywordTitles(titles);
}

std::vector<int> starRatings(const std::vector<PHAssetPtr>& assets)
{
    const PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    // Fetches the photos again by identifier in one request. The result need not have the list's
    // order or length, which is why the indexes below tie each position in the list to its place
    // in the result.
    const PHFetchResult<PHAsset> fetched = PHAsset::fetchAssets(PhotoLibraryManager::localIdentifiers(assets), options);
    std::vector<int> indexes;
    indexes.reserve(assets.size());
    for (const PHAssetPtr& asset : assets)
        indexes.push_back(fetched.indexOf(*asset)); // not found: out of range, no titles
    std::vector<int> ratings;
    ratings.reserve(assets.size());
    // Relies on getting one title list per index, in the same order. If the second of three photos
    // is gone, its index is out of range, its title list is empty and its rating is 0, so the
    // third rating stays in third place.
    for (const QStringList& titles : PHKeyword::fetchKeywordTitlesForAssets(fetched, indexes, options))
        ratings.push_back(starRatingOfKeywordTitles(titles));
    return ratings;
}

} // namespace PHAssetExtension
