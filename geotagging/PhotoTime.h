#pragma once

#include "geotagging/GPXTrack.h"
#include "geotagging/TimeZone.h"

#include <QString>

#include <optional>
#include <vector>

// The arithmetic of the setup sheet's photo time: the instant is the creation date plus the offset, and the camera's
// zone only changes how it reads, so picking another zone keeps the clock time shown and moves the instant.
namespace PhotoTime {

// The shown clock kept while the zone changes from `previous` to `next`: the instant that reads in `next` as `shown`
// reads in `previous`.
double instantKeepingClock(double shown, const TimeZone& previous, const TimeZone& next);

// The offset after the zone changed, for a photo whose instant (creation date + offset) is `photoDate`.
double offsetAfterZoneChange(double timeOffset, double photoDate, const TimeZone& previous, const TimeZone& next);

// Why no location could be derived for the photo's instant, in the order the sheet tells it; none when a track
// spans the moment (the matcher simply found no usable point).
enum class DerivedLocationProblem {
    NoUsableTrackLogs,
    PhotoHasNoTimestamp,
    TakenBeforeTrackLogsBegin,
    TakenAfterTrackLogsEnd,
    TakenBetweenRecordings,
};
std::optional<DerivedLocationProblem> derivedLocationProblem(const std::vector<GPXTrack>& tracks,
                                                             std::optional<double> photoDate,
                                                             std::optional<double> trackLogBeginDate,
                                                             std::optional<double> trackLogEndDate);
// The message shown for it (translated, the English text as the key).
QString message(DerivedLocationProblem problem);

// The earliest begin and the latest end over the dated tracks.
std::optional<double> trackLogBeginDate(const std::vector<GPXTrack>& tracks);
std::optional<double> trackLogEndDate(const std::vector<GPXTrack>& tracks);

} // namespace PhotoTime
