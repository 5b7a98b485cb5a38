#pragma once

#include "library/LibraryTypes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the inspector's fields show for a list of photos, worked out without widgets.
namespace InspectorFieldValues {

// The title field's value: one common title (none: the photos have no title), or one of the two markers.
struct Title {
    enum class Marker { Value, MultipleValues, NoSelection };
    Marker marker = Marker::NoSelection;
    std::optional<QString> value;

    friend bool operator==(const Title&, const Title&) = default;
};

// The common display title (the title this program set last, else the title, else the file name) of the photos.
Title commonTitle(const std::optional<AssetList>& assets);

// True when every photo is a favourite, false as soon as one is not; none without photos.
std::optional<bool> favoriteState(const std::optional<AssetList>& assets);

// The star rating every photo has (0 for none), none when they differ or there are no photos. One list of keyword
// titles per photo.
std::optional<int> commonStarRating(const std::vector<QStringList>& keywordTitlesPerPhoto);

// The place names shown: the common place names text of the located photos; "" when none is located; none when
// they differ.
std::optional<QString> commonPlace(const AssetList& assets);

// Whether the photo application is still to work out this photo's place names: it has a location whose place names
// are missing or stale (a photo imported before imports named their places, or named for an older location).
bool waitsForPlaceNames(const PHAsset& photo);
// Whether some photo waits for its place names.
bool waitingForLocationData(const AssetList& assets);

// The date line: one photo's date and time; for several, the first and the last date.
QString dateText(const AssetList& assets);

// One line per technical value of one photo (size, file, camera, lens, exposure); for several, their count.
QStringList technicalLines(const AssetList& assets);
// The line that stands for several photos' technical values: their count.
QStringList countLines(int count);

} // namespace InspectorFieldValues
