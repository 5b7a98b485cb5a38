#include "library/CollectionFilterOptions.h"

#include "library/CollectionFilterOptionsKeys.h"
#include "library/AssetCollectionSupport.h"

namespace {

using Key = PHPredicate::Key;
using Op = PHPredicate::Operator;

// Keyword titles compare literally, ignoring case and accents; a photo passes when any of its keywords matches, so
// two matching keywords ("Beach" and "beach") count as one match, and * or ? in a title are plain characters.
PHPredicate keywordCondition(const QString& title)
{
    return PHPredicate::keywordCount(Op::Equal, PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive,
                                     title, Op::Greater, 0);
}

PHPredicate flagCondition(Key key, bool value) { return PHPredicate::comparison(key, Op::Equal, value ? 1 : 0); }

QVector<PHPredicate> keywordConditions(const QStringList& titles)
{
    QVector<PHPredicate> conditions;
    conditions.reserve(titles.size());
    for (const QString& title : titles)
        conditions.append(keywordCondition(title));
    return conditions;
}

PHPredicate editedCondition(bool edited, int systemMajorVersion)
{
    if (systemMajorVersion >= CollectionFilterOptionsKeys::adjustmentsStateSystemVersion)
        return PHPredicate::comparison(Key::AdjustmentsState, edited ? Op::NotEqual : Op::Equal, 0);
    return PHPredicate::comparison(Key::HasAdjustments, Op::Equal, edited ? 1 : 0);
}

// Ratings are keywords: at least r means one of the keywords for r to 5, below r none of them. Above 5 no photo
// has a rating of at least r, and every photo counts as below it.
std::optional<PHPredicate> starRatingCondition(int rating, bool minimum)
{
    if (rating < 1)
        return std::nullopt;
    QVector<PHPredicate> ratings;
    for (int r = rating; r <= AssetCollectionSupport::maximumStarRating; ++r)
        if (auto title = AssetCollectionSupport::starRatingKeywordTitle(r))
            ratings.append(keywordCondition(*title));
    const PHPredicate group = PHPredicate::orPredicate(ratings);
    if (minimum)
        return group;
    if (ratings.isEmpty())
        return std::nullopt;
    return PHPredicate::notPredicate(group);
}

std::optional<PHPredicate> mediaCondition(const QVector<PHAssetMediaType>& mediaTypes)
{
    // The library's kind numbers: 0 image, 1 video. Other media types have no test.
    QVector<PHPredicate> kinds;
    for (PHAssetMediaType type : mediaTypes) {
        if (type == PHAssetMediaType::Image)
            kinds.append(PHPredicate::comparison(Key::Kind, Op::Equal, 0));
        else if (type == PHAssetMediaType::Video)
            kinds.append(PHPredicate::comparison(Key::Kind, Op::Equal, 1));
    }
    if (kinds.isEmpty())
        return std::nullopt;
    return PHPredicate::orPredicate(kinds);
}

} // namespace

PHPredicate CollectionFilterOptions::fetchPredicate() const
{
    return fetchPredicate(AssetCollectionSupport::systemMajorVersion());
}

PHPredicate CollectionFilterOptions::fetchPredicate(int systemMajorVersion) const
{
    QVector<PHPredicate> conditions;
    if (isFavorite)
        conditions.append(flagCondition(Key::Favorite, *isFavorite));
    if (isEdited)
        conditions.append(editedCondition(*isEdited, systemMajorVersion));
    if (isGeocoded)
        conditions.append(*isGeocoded ? PHPredicate::isNotNil(Key::LocationData) : PHPredicate::isNil(Key::LocationData));
    if (filterKeywordTitles && !filterKeywordTitles->isEmpty())
        conditions.append(PHPredicate::andPredicate(keywordConditions(*filterKeywordTitles)));
    if (excludeKeywordTitles && !excludeKeywordTitles->isEmpty())
        conditions.append(PHPredicate::notPredicate(PHPredicate::orPredicate(keywordConditions(*excludeKeywordTitles))));
    if (starRating)
        if (auto condition = starRatingCondition(*starRating, starRatingIsMinimum))
            conditions.append(*condition);
    if (auto condition = mediaCondition(mediaTypes))
        conditions.append(*condition);

    if (conditions.isEmpty())
        return {};
    if (conditions.size() == 1)
        return conditions.first();
    return PHPredicate::andPredicate(conditions);
}
