/*
 * Feeds arbitrary bytes to the GPX parser and aborts the process when an accepted input yields a
 * result that breaks an invariant. Control runs straight through: parse with a callback that deals
 * out the bytes, check every track and waypoint, then match moments taken from the dated tracks.
 * The moments are matched singly first and the answers kept, because the batch matching at the end
 * is compared with them by index. Input the parser rejects is a normal outcome and ends the run
 * without a check.
 */
#include "geotagging/fuzz/GPXReaderFuzzEntry.h"

#include "geotagging/GPXParser.h"
#include "geotagging/TrackPointMatcher.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Calls abort() rather than using assert, so a check also stops builds that define NDEBUG.
void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

void checkTrack(const GPXTrack& track)
{
    require(track.name.has_value(), "every track has a name");
    require(!track.segments.empty(), "a track has segments");
    // A segment with neither flag counts as timed, here and for timedSegment below; the first
    // segment fixes the kind the others must match.
    const bool timedTrack = track.segments.front().hasPointsWithTimestamp || !track.segments.front().hasPointsWithoutTimestamp;
    for (const GPXSegment& segment : track.segments) {
        require(!(segment.hasPointsWithTimestamp && segment.hasPointsWithoutTimestamp), "a segment is timed or not");
        // The comparison binds tighter than ||: an untimed segment passes at once, any other must
        // have the timed flag exactly when it has points.
        require(segment.hasPointsWithTimestamp == !segment.points.empty() || segment.hasPointsWithoutTimestamp,
                "a timed segment with points says so");
        const bool timedSegment = !segment.hasPointsWithoutTimestamp;
        require(timedSegment == timedTrack, "a track holds timed or untimed segments only");
        for (const GPXPoint& point : segment.points) {
            require(point.hasCoordinates(), "points have both coordinates");
            require(point.timestamp().has_value() == timedSegment, "timed segments hold timed points only");
            if (const auto t = point.timestamp())
                require(*segment.beginDate <= *t && *t <= *segment.endDate, "segment dates enclose its points");
        }
        if (segment.isDated())
            require(*track.beginDate <= *segment.beginDate && *segment.endDate <= *track.endDate,
                    "track dates enclose its segments");
        else
            require(!segment.beginDate && !segment.endDate, "an undated segment has no dates");
    }
    if (!timedTrack)
        require(!track.beginDate && !track.endDate, "an untimed track has no dates");
}

} // namespace

void fuzzGPXReader(const std::uint8_t* data, std::size_t size)
{
    GPXParser parser(QUrl::fromLocalFile(QStringLiteral("/fuzz/input.gpx")));
    // Both live across the callback's calls. For a 10-byte input and ample capacity the pieces are
    // 1, 2, 4 and 3 bytes, then 0 at the end; offset never passes size, so size - offset cannot
    // wrap.
    std::size_t offset = 0;
    std::size_t step = 1;
    const bool parsed = parser.parse([&](char* buffer, qint64 capacity) -> qint64 {
        // Pieces of 1, 2, 4 … bytes, so that tokens straddle reads in many ways.
        const std::size_t length = std::min({size - offset, static_cast<std::size_t>(capacity), step});
        std::copy_n(data + offset, length, buffer);
        offset += length;
        step = step >= 4096 ? 1 : step * 2;
        return static_cast<qint64>(length);
    });
    if (!parsed)
        return;
    require(parser.tracks() && parser.waypoints() && parser.trackValueKeyPaths(), "results after a parse");
    for (const GPXTrack& track : *parser.tracks())
        checkTrack(track);
    for (const GPXPoint& waypoint : *parser.waypoints())
        require(waypoint.hasCoordinates(), "waypoints have both coordinates");

    const auto& tracks = *parser.tracks();
    std::vector<GPXDate> moments;
    std::vector<std::optional<GPXPoint>> answers;
    for (const GPXTrack& track : tracks) {
        if (!track.isDated())
            continue;
        // Both ends, the middle and 100 outside either end; the order is not ascending, so the
        // batch below is also tried on unsorted moments.
        for (const GPXDate moment : {*track.beginDate, *track.endDate, (*track.beginDate + *track.endDate) / 2,
                                     *track.endDate + 100, *track.beginDate - 100}) {
            const auto point = TrackPointMatcher::matchTrackPoint(moment, tracks, *parser.trackValueKeyPaths());
            if (point)
                require(point->hasCoordinates(), "a match has coordinates");
            moments.push_back(moment);
            answers.push_back(point);
        }
    }
    std::size_t next = 0;
    TrackPointMatcher::matchTrackPoints(moments, tracks, *parser.trackValueKeyPaths(),
                                        [&](std::size_t index, std::optional<GPXPoint>&& point) {
                                            require(index == next++ && point == answers[index],
                                                    "a batch matches as single calls do");
                                            return true;
                                        });
    // Catches a batch that stops early, which the check on each answer cannot see.
    require(next == moments.size(), "a batch answers every moment");
}
