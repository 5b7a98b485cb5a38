#pragma once

#include <optional>

class InspectorViewController;

// The favourite flag and the star rating of the shown photos (none: they differ or there are none), and the
// edits that give every shown photo the chosen value.
class InspectorRatingModel {
public:
    explicit InspectorRatingModel(InspectorViewController& inspector);

    std::optional<bool> isFavorite() const { return m_isFavorite; }
    // False when the value was already set.
    bool setIsFavorite(std::optional<bool> favorite);
    std::optional<int> starRating() const { return m_starRating; }
    bool setStarRating(std::optional<int> rating);

    void updateIsFavorite();
    // Reads the keyword titles first when they are not current.
    void updateStarRating();
    void applyFavorite() const;
    void applyStarRating() const;

private:
    InspectorViewController& m_inspector;
    std::optional<bool> m_isFavorite;
    std::optional<int> m_starRating;
};
