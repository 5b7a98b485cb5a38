#pragma once

#include "geotagging/GPXPoint.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

// Where a steady pace puts `date` between points lo and hi (hi - lo > 1), strictly inside; none unless the times
// of the two ends enclose it. The search's guess, and what a caller matching many moments asks memory for early.
template <typename Points>
std::optional<std::size_t> guessFromEnds(GPXDate date, const Points& points, std::size_t lo, std::size_t hi)
{
    const auto tLo = points[lo].timestamp();
    const auto tHi = points[hi].timestamp();
    if (!(tLo && tHi && *tLo < date && date <= *tHi))
        return std::nullopt;
    const double share = (date - *tLo) / (*tHi - *tLo);
    return std::clamp<std::size_t>(lo + static_cast<std::size_t>(share * static_cast<double>(hi - lo)), lo + 1,
                                   hi - 1);
}

// The two points of a timed run that enclose `date`: hi is the first point after the first whose time is at or
// after the moment (the last point when none is), lo the one before. Any search that keeps these bounds brackets
// the same two points of an ordered run as plain halving. Fixes come at a steady pace, so a guess from the times
// usually lands on the spot and its neighbour closes the bracket; a halving step after every guess that did not
// keeps the worst case logarithmic. `points` needs size() and operator[]; it has at least one point.
template <typename Points>
std::pair<std::size_t, std::size_t> bracketMoment(GPXDate date, const Points& points)
{
    std::size_t lo = 0;
    std::size_t hi = points.size() - 1;
    const auto before = [&](std::size_t i) {
        const auto t = points[i].timestamp();
        return t && *t < date;
    };
    bool guess = true;
    while (hi - lo > 1) {
        const auto guessed = guess ? guessFromEnds(date, points, lo, hi) : std::nullopt;
        if (!guessed) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (before(mid) ? lo : hi) = mid;
            guess = true;
            continue;
        }
        const std::size_t mid = *guessed;
        // A long log lies far outside the caches: a run that can, asks memory for what is around the guess now,
        // so that the looks below and the reading of the bracketing points do not wait for it one after another.
        if constexpr (requires { points.prefetchAround(mid, hi); })
            points.prefetchAround(mid, hi);
        if (before(mid)) {
            lo = mid;
            if (hi - lo > 1)
                (before(mid + 1) ? lo : hi) = mid + 1;
        } else {
            hi = mid;
            if (hi - lo > 1)
                (before(mid - 1) ? lo : hi) = mid - 1;
        }
        guess = false;
    }
    return {lo, hi};
}
