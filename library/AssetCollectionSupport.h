#pragma once

#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the collection model takes from the rest of the library, in one place: the gateway's library and fetch
// options bound to it, the running system's major version and the star-rating keyword titles.
namespace AssetCollectionSupport {

inline constexpr int maximumStarRating = 5;

PHPhotoLibraryPtr photoLibrary();
// The library when it is open already, else none; never waits for it to open.
PHPhotoLibraryPtr openedPhotoLibrary();
PHFetchOptions makeFetchOptions();
int systemMajorVersion();
// "1 Star" to "5 Star"; none for other ratings.
std::optional<QString> starRatingKeywordTitle(int rating);
// The five titles, "1 Star" first.
QStringList starRatingKeywordTitles();

// Tests point the collections at a library of their own instead of the gateway's (null: the gateway's again).
void setLibraryForTesting(const PHPhotoLibraryPtr& library);

} // namespace AssetCollectionSupport
