#include "itemviews/inspector/InspectorRatingModel.h"

#include "itemviews/inspector/InspectorFieldValues.h"
#include "itemviews/inspector/InspectorKeywordsModel.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/PhotoLibraryManager.h"

InspectorRatingModel::InspectorRatingModel(InspectorViewController& inspector) : m_inspector(inspector) { }

bool InspectorRatingModel::setIsFavorite(std::optional<bool> favorite)
{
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
    if (m_inspector.m_largeSelection) {
        const auto& summary = m_inspector.m_summary;
        m_inspector.setIsFavorite(summary && summary->allFavorite);
        return;
    }
    m_inspector.setIsFavorite(InspectorFieldValues::favoriteState(m_inspector.m_fetchedAssets));
}

void InspectorRatingModel::updateStarRating()
{
    if (!m_inspector.isViewLoaded() || !m_inspector.isViewInWindow())
        return;
    if (m_inspector.m_largeSelection) {
        const auto& summary = m_inspector.m_summary;
        m_inspector.setStarRating(summary ? summary->starRating : std::nullopt);
        return;
    }
    InspectorKeywordsModel& keywords = *m_inspector.m_keywords;
    if (!keywords.isCurrent())
        keywords.readKeywordTitles();
    m_inspector.setStarRating(InspectorFieldValues::commonStarRating(keywords.fetchedKeywordTitles()));
}

void InspectorRatingModel::applyFavorite() const
{
    const std::optional<AssetList> fetched = m_inspector.editedAssets();
    if (!fetched || fetched->empty())
        return;
    const bool favorite = m_isFavorite.value_or(true);
    FavoritesByAsset favorites;
    favorites.reserve(fetched->size());
    for (const PHAssetPtr& photo : *fetched)
        favorites.emplace(photo, favorite);
    PhotoLibraryManager::setFavorites(*fetched, favorites, m_inspector.undoManager());
}

void InspectorRatingModel::applyStarRating() const
{
    const std::optional<AssetList> fetched = m_inspector.editedAssets();
    if (!fetched || fetched->empty())
        return;
    PhotoLibraryManager::setStarRating(m_starRating.value_or(0), *fetched, m_inspector.undoManager());
}
