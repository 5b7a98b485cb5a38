#pragma once

#include "geotagging/GPXPoint.h"
#include "geotagging/GPXTrack.h"
#include "geotagging/GPXValueKey.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Finds where the photographer was at `date` in a loaded track log: a fix of the log, or a point interpolated
// between two fixes less than four minutes apart. A pure function, callable from any thread.
class TrackPointMatcher {
public:
    static std::optional<GPXPoint> matchTrackPoint(GPXDate date, const std::vector<GPXTrack>& tracks,
                                                   const GPXValueKeySet& trackValueKeyPaths);
    // The same answer for each of many moments, handed to `take` with the moment's index, in order, until `take`
    // returns false. Matching a batch this way is quicker on a long log: while one moment is matched, memory is
    // already asked for the points of those a few places later.
    static void matchTrackPoints(std::span<const GPXDate> dates, const std::vector<GPXTrack>& tracks,
                                 const GPXValueKeySet& trackValueKeyPaths,
                                 const std::function<bool(std::size_t, std::optional<GPXPoint>&&)>& take);

    static constexpr double windowSeconds = 5 * 60;      // a recording this close still counts
    static constexpr double gapSeconds = 30 * 60;        // recordings closer than this are joined
    static constexpr double interpolationSeconds = 240;  // fixes closer than this are interpolated
};
