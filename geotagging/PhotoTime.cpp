/*
 * Works out how an instant and the time offset move when the displayed zone changes, and finds the
 * reason a photo's instant falls outside the recordings. The two range functions reduce the tracks
 * to an overall begin and end, the kind of outer limits derivedLocationProblem() checks before it
 * looks at single tracks. Instants are in seconds since 1970, as TimeZone::secondsFromGMT()
 * expects.
 */
#include "geotagging/PhotoTime.h"

#include <QCoreApplication>

namespace PhotoTime {

double instantKeepingClock(double shown, const TimeZone& previous, const TimeZone& next)
{
    // From a zone at +1 h to one at -5 h the shift is 3600 + 18000 = 21600 s, so an instant that
    // read 12:00 still reads 12:00. Both offsets are taken at the instant before the change.
    return shown + (previous.secondsFromGMT(shown) - next.secondsFromGMT(shown));
}

double offsetAfterZoneChange(double timeOffset, double photoDate, const TimeZone& previous, const TimeZone& next)
{
    // `photoDate` already contains the old offset, so only the shift is added: an offset of 60 and
    // a shift of 21600 give 21660.
    return timeOffset + (instantKeepingClock(photoDate, previous, next) - photoDate);
}

std::optional<DerivedLocationProblem> derivedLocationProblem(const std::vector<GPXTrack>& tracks,
                                                             std::optional<double> photoDate,
                                                             std::optional<double> beginDate,
                                                             std::optional<double> endDate)
{
    if (tracks.empty())
        return DerivedLocationProblem::NoUsableTrackLogs;
    if (!photoDate)
        return DerivedLocationProblem::PhotoHasNoTimestamp;
    // A missing limit skips its check, so tracks without any dates end at TakenBetweenRecordings.
    if (beginDate && *photoDate < *beginDate)
        return DerivedLocationProblem::TakenBeforeTrackLogsBegin;
    if (endDate && *photoDate > *endDate)
        return DerivedLocationProblem::TakenAfterTrackLogsEnd;
    // Both ends are exclusive: a track from 100 to 200 spans 150 but not 200.
    for (const GPXTrack& track : tracks)
        if (track.isDated() && *track.beginDate < *photoDate && *photoDate < *track.endDate)
            return std::nullopt;
    return DerivedLocationProblem::TakenBetweenRecordings;
}

QString message(DerivedLocationProblem problem)
{
    switch (problem) {
    case DerivedLocationProblem::NoUsableTrackLogs:
        return QCoreApplication::translate("TrackLogSetup", "No usable track logs",
                                           "Geocoding setup. No usable track logs");
    case DerivedLocationProblem::PhotoHasNoTimestamp:
        return QCoreApplication::translate("TrackLogSetup", "Photo has no timestamp",
                                           "Geocoding setup. Photo has no timestamp");
    case DerivedLocationProblem::TakenBeforeTrackLogsBegin:
        return QCoreApplication::translate("TrackLogSetup", "The photo was taken before track logs begin",
                                           "Geocoding setup. Photo taken before track logs begin");
    case DerivedLocationProblem::TakenAfterTrackLogsEnd:
        return QCoreApplication::translate("TrackLogSetup", "The photo was taken after track logs end",
                                           "Geocoding setup. Photo taken after track logs end");
    case DerivedLocationProblem::TakenBetweenRecordings:
        return QCoreApplication::translate("TrackLogSetup", "The photo was taken between track log recordings",
                                           "Geocoding setup. Photo taken between track log recordings");
    }
    return {};
}

std::optional<double> trackLogBeginDate(const std::vector<GPXTrack>& tracks)
{
    // Stays empty when no track has a begin date. A track with a begin but no end still counts
    // here.
    std::optional<double> begin;
    for (const GPXTrack& track : tracks)
        if (track.beginDate && (!begin || *track.beginDate < *begin))
            begin = track.beginDate;
    return begin;
}

std::optional<double> trackLogEndDate(const std::vector<GPXTrack>& tracks)
{
    // Found apart from the begin, so the two may come from different tracks: 10 to 30 and 20 to 40
    // give 10 and 40.
    std::optional<double> end;
    for (const GPXTrack& track : tracks)
        if (track.endDate && (!end || *track.endDate > *end))
            end = track.endDate;
    return end;
}

} // namespace PhotoTime
