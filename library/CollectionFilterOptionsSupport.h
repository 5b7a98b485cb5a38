#pragma once

#include <QString>

#include <optional>

// What the filter predicate reads from the rest of the library: the running system's major version and the
// star-rating keyword titles.
namespace CollectionFilterOptionsSupport {

inline constexpr int maximumStarRating = 5;

int systemMajorVersion();
// "1 Star" to "5 Star"; none for other ratings.
std::optional<QString> starRatingKeywordTitle(int rating);

} // namespace CollectionFilterOptionsSupport
