#pragma once

#include "geotagging/GPXTrack.h"
#include "geotagging/GPXValueKey.h"
#include "platform/maps/MapGeometry.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// What the geocoding sheet will write, by the photos' positions in its list: photos with a creation date and no
// usable location (matched or not), located photos that matched, located photos that did not, and the new
// location of every matched photo.
struct GeocodingPlan {
    std::vector<std::size_t> toWrite;
    std::vector<std::size_t> toOverwrite;
    std::vector<std::size_t> toClear;
    std::map<std::size_t, Coordinate> locations;
};

struct GeocodingPhoto {
    std::optional<double> creationDate;
    bool hasUsableLocation = false;
};

namespace Geocoding {

// Progress steps of a batch: a tenth of it, at least one photo.
std::size_t progressStep(std::size_t photoCount);

// Matches every dated photo at its creation date + `timeOffset`; `advance` hears after every `progressStep` dated
// photos. Stops after the photo in hand once `cancelled` is set (the plan then holds what was matched so far).
GeocodingPlan plan(const std::vector<GeocodingPhoto>& photos, const std::vector<GPXTrack>& tracks,
                   const GPXValueKeySet& trackValueKeyPaths, double timeOffset, const std::atomic<bool>& cancelled,
                   const std::function<void()>& advance = {});

// The answers of the overwrite and clear alerts, by button: "Skip", then "Update" or "Clear", then "Cancel".
enum class AlertAnswer { Skip = 0, Apply = 1, Cancel = 2 };
AlertAnswer answerForButton(int button);

// The photos to write after the answers (none when either was Cancel): those without a location, then the located
// ones the user let update, then those the user let clear.
std::optional<std::vector<std::size_t>> photosToWrite(const GeocodingPlan& plan, std::optional<AlertAnswer> overwrite,
                                                      std::optional<AlertAnswer> clear);

// The alerts' texts (translated, English text as the key) and buttons (fixed English words).
QString overwriteMessage();
QString overwriteInformative(std::size_t count);
QString clearMessage();
QString clearInformative(std::size_t count);
QString sheetTitle(std::size_t count);

} // namespace Geocoding
