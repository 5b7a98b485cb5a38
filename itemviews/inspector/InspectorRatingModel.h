#pragma once

#include <functional>
#include <optional>

class InspectorKeywordsModel;
class InspectorShownPhotos;
class UndoManager;

// The favourite flag and the star rating of the shown photos (none: they differ or there are none), and the
// edits that give every shown photo the chosen value.
class InspectorRatingModel {
public:
    // Reads the shown photos and their keyword titles (the rating is kept as a keyword); each change of a value
    // worked out here is announced through its function.
    InspectorRatingModel(const InspectorShownPhotos& shown, InspectorKeywordsModel& keywords,
                         std::function<UndoManager*()> undoManager, std::function<void()> favoriteChanged,
                         std::function<void()> starRatingChanged);

    std::optional<bool> isFavorite() const { return m_isFavorite; }
    // False when the value was already set.
    bool setIsFavorite(std::optional<bool> favorite);
    std::optional<int> starRating() const { return m_starRating; }
    bool setStarRating(std::optional<int> rating);

    void updateIsFavorite();
    // Reads the keyword titles first when they are not current; only while the inspector is on screen.
    void updateStarRating();
    void applyFavorite() const;
    void applyStarRating() const;

private:
    const InspectorShownPhotos& m_shown;
    InspectorKeywordsModel& m_keywords;
    std::function<UndoManager*()> m_undoManager;
    std::function<void()> m_favoriteChanged;
    std::function<void()> m_starRatingChanged;
    std::optional<bool> m_isFavorite;
    std::optional<int> m_starRating;
};
