#pragma once

// Keys of the stored filter options (the field names) and their defaults, in one place.
namespace CollectionFilterOptionsKeys {

inline constexpr const char* mediaTypes = "mediaTypes";
inline constexpr const char* isFavorite = "isFavorite";
inline constexpr const char* isEdited = "isEdited";
inline constexpr const char* isGeocoded = "isGeocoded";
inline constexpr const char* starRating = "starRating";
inline constexpr const char* starRatingIsMinimum = "starRatingIsMinimum";
inline constexpr const char* filterKeywordTitles = "filterKeywordTitles";
inline constexpr const char* excludeKeywordTitles = "excludeKeywordTitles";
inline constexpr const char* sortDescriptors = "sortDescriptors";

// CodableSortDescriptor
inline constexpr const char* key = "key";
inline constexpr const char* ascending = "ascending";

// The default sort: newest first.
inline constexpr const char* defaultSortKey = "creationDate";
inline constexpr bool defaultSortAscending = false;

// From this major system version on, the edited flag is read from the adjustments state.
inline constexpr int adjustmentsStateSystemVersion = 15;

} // namespace CollectionFilterOptionsKeys
