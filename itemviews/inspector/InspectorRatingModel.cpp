/*
 * Works out the favourite flag and the star rating the shown photos have in common, and writes a
 * chosen value to all of them. A large selection is answered from its summary, a smaller one from
 * the photos and their keyword titles. The setters only store, the update methods announce a
 * change, and the apply methods write whatever value is held, so it must be set before they are
 * called.
 */
#include "itemviews/inspector/InspectorRatingModel.h"

#include "itemviews/inspector/InspectorFieldValues.h"
#include "itemviews/inspector/InspectorKeywordsModel.h"
#include "itemviews/inspector/InspectorShownPhotos.h"
#include "library/PhotoLibraryManager.h"

InspectorRatingModel::InspectorRatingModel(const InspectorShownPhotos& shown, InspectorKeywordsModel& keywords,
                                           std::function<UndoManager*()> undoManager,
                                           std::function<void()> favoriteChanged,
                                           std::function<void()> starRatingChanged)
    : m_shown(shown), m_keywords(keywords), m_undoManager(std::move(undoManager)),
      m_favoriteChanged(std::move(favoriteChanged)), m_starRatingChanged(std::move(starRatingChanged))
{
}

bool InspectorRatingModel::setIsFavorite(std::optional<bool> favorite)
{
    // Optionals compare by content: none after none is no change, while false after none is one.
    if (m_isFavorite == favorite)
        return false;
    m_isFavorite = favorite;
    return true;
}

bool InspectorRatingModel::setStarRating(std::optional<int> rating)
{
    if (m_starRating == rating)
        return false;
    m_starRating = rating;
    return true;
}

void InspectorRatingModel::updateIsFavorite()
{
    std::optional<bool> favorite;
    if (m_shown.largeSelection()) {
        const auto& summary = m_shown.summary();
        favorite = summary && summary->allFavorite;
    } else {
        favorite = InspectorFieldValues::favoriteState(m_shown.fetchedAssets());
    }
    if (setIsFavorite(favorite))
        m_favoriteChanged();
}

void InspectorRatingModel::updateStarRating()
{
    std::optional<int> rating;
    if (m_shown.largeSelection()) {
        const auto& summary = m_shown.summary();
        // No rating is known until the summary arrives.
        rating = summary ? summary->starRating : std::nullopt;
    } else {
        if (!m_keywords.isCurrent())
            m_keywords.readKeywordTitles();
        rating = InspectorFieldValues::commonStarRating(m_keywords.fetchedKeywordTitles());
    }
    if (setStarRating(rating))
        m_starRatingChanged();
}

void InspectorRatingModel::applyFavorite() const
{
    // Asked for once, because a large selection makes its photo objects on the call; the same list
    // then fills the map and goes to the library.
    const AssetList edited = m_shown.editedAssets();
    if (edited.empty())
        return;
    // With no common value held, the edit makes every photo a favourite.
    const bool favorite = m_isFavorite.value_or(true);
    FavoritesByAsset favorites;
    favorites.reserve(edited.size());
    for (const PHAssetPtr& photo : edited)
        favorites.emplace(photo, favorite);
    PhotoLibraryManager::setFavorites(edited, favorites, m_undoManager());
}

void InspectorRatingModel::applyStarRating() const
{
    const AssetList edited = m_shown.editedAssets();
    if (edited.empty())
        return;
    // With no common rating held, 0 is written.
    PhotoLibraryManager::setStarRating(m_starRating.value_or(0), edited, m_undoManager());
}
