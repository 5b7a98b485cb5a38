#pragma once

// The application's additions to the library's photo object: display titles with their fallbacks, the title this
// program set last (shown until a refetch), keyword titles and the star rating kept as keywords, the caption,
// location flags and place names, and the display date and time zone. Values kept on one photo object live in
// its attachment slots and do not carry over to a refetched object. Readable from any thread; the keyword reads
// fetch on the calling thread every time.

#include "platform/photos/PHAsset.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <optional>

class AssetChangeNotifier;

namespace PHAssetExtension {

// Titles.
// The title, else the file name the photo was imported with.
std::optional<QString> morvaneTitle(const PHAsset& asset);
// The title, else the imported file name unless it merely repeats the identifier the library generated.
std::optional<QString> morvaneCleanTitle(const PHAsset& asset);
std::optional<QString> modifiedTitle(const PHAsset& asset);
// Stores the title (absent clears it) and announces "modifiedTitle", "cachedTitle" and "cachedCleanTitle".
void setModifiedTitle(const PHAsset& asset, const std::optional<QString>& title);
std::optional<QString> cachedTitle(const PHAsset& asset);
std::optional<QString> cachedCleanTitle(const PHAsset& asset);

// Keywords and star rating.
// The titles of the photo's keywords (untitled keywords skipped); absent when the fetch gives no result.
std::optional<QSet<QString>> morvaneFetchKeywordTitles(const PHAsset& asset);
// The highest rating among the photo's star keywords (exact titles), 0 without one.
int starRating(const PHAsset& asset);
// The rating a photo with these keyword titles has: the highest of its star keywords (exact titles), 0 without one.
int starRatingOfKeywordTitles(const QStringList& titles);
// The rating of each photo, in the list's order, from one read for all of them (0 for a photo not found).
std::vector<int> starRatings(const std::vector<PHAssetPtr>& assets);
// Rating → keyword title, 1 to 5; title → rating; the five titles.
const QMap<int, QString>& starRatingKeywordTitles();
const QHash<QString, int>& starRatingByKeywordTitle();
const QSet<QString>& starRatingKeywordTitleSet();

// Caption and place.
std::optional<QString> assetCaption(const PHAsset& asset);
bool hasLocation(const PHAsset& asset);
// Whether the stored place belongs to the current location: true without a location.
bool reverseLocationIsCurrent(const PHAsset& asset);
// The city of the reverse-geocoded postal address; decided once per photo object.
std::optional<QString> locationCity(const PHAsset& asset);
// The place names from the most specific to the country; absent when the place data is missing or stale.
std::optional<QStringList> locationNames(const PHAsset& asset);
std::optional<QString> locationNamesString(const PHAsset& asset);

// Dates, decided once per photo object.
// The creation date as "d MMMM y, HH:mm:ss" in the photo's time zone; empty without a creation date.
QString displayCreationDateString(const PHAsset& asset);
// The time zone of the camera's clock, else the system's.
QTimeZone displayTimeZone(const PHAsset& asset);

// Key-value access for bindings: the keys above by their names, then every key the photo answers itself.
QVariant value(const PHAsset& asset, const QString& key);
// The keys whose change also announces a change of `key`.
QStringList keyPathsForValuesAffecting(const QString& key);

// The photo object's change announcer (made on first use; lives as long as the object).
AssetChangeNotifier* changeNotifier(const PHAsset& asset);

} // namespace PHAssetExtension
