#include "geotagging/TrackPointMatcher.h"

#include "geotagging/TrackPointBracket.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// The points to search: one segment's points, or two neighbouring segments' points one after the other.
class PointRun {
public:
    PointRun() = default;
    explicit PointRun(std::span<const GPXPoint> first, std::span<const GPXPoint> second = {})
        : m_first(first), m_second(second) {}

    std::size_t size() const { return m_first.size() + m_second.size(); }
    const GPXPoint& operator[](std::size_t i) const
    {
        return i < m_first.size() ? m_first[i] : m_second[i - m_first.size()];
    }

private:
    std::span<const GPXPoint> m_first;
    std::span<const GPXPoint> m_second;
};

// Among `items` that pass `accept`, the one with the smallest key (the first of equals).
template <typename T, typename Accept, typename Key>
const T* earliest(const std::vector<T>& items, Accept accept, Key key)
{
    const T* best = nullptr;
    for (const T& item : items) {
        if (accept(item) && (!best || key(item) < key(*best)))
            best = &item;
    }
    return best;
}

// Among `items` that pass `accept`, the one with the largest key (the first of equals).
template <typename T, typename Accept, typename Key>
const T* latest(const std::vector<T>& items, Accept accept, Key key)
{
    const T* best = nullptr;
    for (const T& item : items) {
        if (accept(item) && (!best || key(item) > key(*best)))
            best = &item;
    }
    return best;
}

template <typename T>
GPXDate beginOf(const T& item) { return *item.beginDate; }
template <typename T>
GPXDate endOf(const T& item) { return *item.endDate; }

// Stage 1: the track to search, or the points of two tracks joined across a short gap.
struct TrackChoice {
    const GPXTrack* track = nullptr;
    std::optional<PointRun> joined;
};

// Among the dated tracks that pass `accept`, the shortest: the first one, replaced by any later one whose
// duration is above zero and strictly below the current choice's.
template <typename Accept>
const GPXTrack* shortestTrack(const std::vector<GPXTrack>& tracks, Accept accept)
{
    const GPXTrack* choice = nullptr;
    double shortest = 0;
    for (const GPXTrack& track : tracks) {
        if (!track.isDated() || !accept(track))
            continue;
        const double duration = endOf(track) - beginOf(track);
        if (!choice || (duration > 0 && duration < shortest)) {
            choice = &track;
            shortest = duration;
        }
    }
    return choice;
}

std::optional<TrackChoice> chooseTrack(GPXDate date, const std::vector<GPXTrack>& tracks)
{
    using Matcher = TrackPointMatcher;
    const GPXTrack* choice =
        shortestTrack(tracks, [&](const GPXTrack& t) { return *t.beginDate < date && date < *t.endDate; });
    if (!choice) {
        // A moment at the very first or last fix of a track lies in that track.
        choice = shortestTrack(tracks, [&](const GPXTrack& t) { return *t.beginDate == date || *t.endDate == date; });
    }
    if (!choice) {
        const GPXDate upper = date + Matcher::windowSeconds;
        const GPXDate lower = date - Matcher::windowSeconds;
        choice = shortestTrack(tracks, [&](const GPXTrack& t) { return *t.beginDate < upper && *t.endDate > lower; });
    }
    if (choice)
        return TrackChoice{choice, std::nullopt};

    const GPXTrack* before = latest(tracks, [&](const GPXTrack& t) { return t.isDated() && *t.endDate <= date; },
                                    endOf<GPXTrack>);
    const GPXTrack* after = earliest(
        tracks, [&](const GPXTrack& t) { return t.isDated() && *t.beginDate >= date; }, beginOf<GPXTrack>);
    if (!before || !after || !(endOf(*before) + Matcher::gapSeconds > beginOf(*after)))
        return std::nullopt;
    const GPXSegment* beforeSegment = latest(
        before->segments, [&](const GPXSegment& s) { return s.isDated() && *s.endDate <= date; },
        endOf<GPXSegment>);
    const GPXSegment* afterSegment = earliest(
        after->segments, [&](const GPXSegment& s) { return s.isDated() && *s.beginDate >= date; },
        beginOf<GPXSegment>);
    if (!beforeSegment || !afterSegment || !(endOf(*beforeSegment) + Matcher::gapSeconds > beginOf(*afterSegment)))
        return std::nullopt;
    return TrackChoice{nullptr, PointRun(beforeSegment->points, afterSegment->points)};
}

// Stage 2: the points to search within the chosen track.
std::optional<PointRun> choosePoints(GPXDate date, const GPXTrack& track)
{
    using Matcher = TrackPointMatcher;
    const auto& segments = track.segments;
    const GPXSegment* containing = earliest(
        segments, [&](const GPXSegment& s) { return s.isDated() && *s.beginDate < date && date < *s.endDate; },
        beginOf<GPXSegment>);
    if (!containing) {
        // A moment at a segment's first or last fix lies in that segment.
        containing = earliest(
            segments, [&](const GPXSegment& s) { return s.isDated() && (*s.beginDate == date || *s.endDate == date); },
            beginOf<GPXSegment>);
    }
    if (containing)
        return PointRun(containing->points);

    const GPXSegment* before = latest(
        segments, [&](const GPXSegment& s) { return s.isDated() && *s.endDate <= date; }, endOf<GPXSegment>);
    const GPXSegment* after = earliest(
        segments, [&](const GPXSegment& s) { return s.isDated() && *s.beginDate >= date; }, beginOf<GPXSegment>);
    if (!before || !after)
        return std::nullopt;
    if (endOf(*before) + Matcher::gapSeconds > beginOf(*after))
        return PointRun(before->points, after->points);

    // A gap of half an hour or more: snap to the nearer end of a recording within five minutes.
    const GPXSegment* starting = earliest(
        segments,
        [&](const GPXSegment& s) {
            return s.beginDate && date <= *s.beginDate && *s.beginDate <= date + Matcher::windowSeconds;
        },
        beginOf<GPXSegment>);
    if (starting) {
        if (starting->points.empty() || !starting->points.front().timestamp())
            return std::nullopt;
        return PointRun(std::span<const GPXPoint>(&starting->points.front(), 1));
    }
    const GPXSegment* ending = nullptr;  // the last of equals
    for (const GPXSegment& s : segments) {
        if (s.endDate && date - Matcher::windowSeconds <= *s.endDate && *s.endDate <= date
            && (!ending || *s.endDate >= *ending->endDate))
            ending = &s;
    }
    if (!ending || ending->points.empty() || !ending->points.back().timestamp())
        return std::nullopt;
    return PointRun(std::span<const GPXPoint>(&ending->points.back(), 1));
}

// Longitude moves the short way round: across the 180° meridian rather than through Greenwich.
Decimal interpolateLongitude(Decimal a, Decimal b, Decimal ratio)
{
    static const Decimal half = Decimal::fromInteger(180);
    static const Decimal full = Decimal::fromInteger(360);
    const auto onEarth = [](Decimal value) {
        return Decimal::compare(value, half) <= 0 && Decimal::compare(value, -half) >= 0 && !value.isNaN();
    };
    if (!onEarth(a) || !onEarth(b))
        return a + (b - a) * ratio;
    Decimal difference = b - a;
    if (Decimal::compare(difference, half) > 0)
        difference = difference - full;
    else if (Decimal::compare(difference, -half) < 0)
        difference = difference + full;
    Decimal result = a + difference * ratio;
    if (Decimal::compare(result, half) > 0)
        result = result - full;
    else if (Decimal::compare(result, -half) < 0)
        result = result + full;
    return result;
}

GPXPoint interpolate(const GPXPoint& p1, const GPXPoint& p2, double ratio, const GPXValueKeySet& keys)
{
    const Decimal r = Decimal::fromDouble(ratio);
    std::optional<Decimal> latitude, longitude;
    if (p1.latitude() && p2.latitude())
        latitude = *p1.latitude() + (*p2.latitude() - *p1.latitude()) * r;
    if (p1.longitude() && p2.longitude())
        longitude = interpolateLongitude(*p1.longitude(), *p2.longitude(), r);
    GPXPoint point(latitude, longitude);
    for (GPXValueKey key : allGPXValueKeys) {
        if (!keys.contains(key) || key == GPXValueKey::Latitude || key == GPXValueKey::Longitude)
            continue;
        const auto a = p1.value(key);
        const auto b = p2.value(key);
        if (!a || !b)
            continue;
        if (key == GPXValueKey::Heading) {
            const double ha = a->toDouble();
            double d = b->toDouble() - ha;
            if (d > 180)
                d -= 360;
            else if (d < -180)
                d += 360;
            double h = ha + d * ratio;
            if (h < 0)
                h += 360;
            else if (h >= 360)
                h -= 360;
            point.setValue(key, Decimal::fromDouble(h));
        } else {
            point.setValue(key, *a + (*b - *a) * r);
        }
    }
    return point;
}

// Stage 3: the fix at the moment, the nearer of the two enclosing fixes, or a point between them.
std::optional<GPXPoint> findPoint(GPXDate date, const PointRun& points, const GPXValueKeySet& keys)
{
    const std::size_t n = points.size();
    if (n == 0)
        return std::nullopt;
    if (points[0].timestamp() == date)
        return points[0];
    if (points[n - 1].timestamp() == date)
        return points[n - 1];
    const auto [lo, hi] = bracketMoment(date, points);
    const GPXPoint& p1 = points[lo];
    const GPXPoint& p2 = points[hi];
    const auto t1 = p1.timestamp();
    const auto t2 = p2.timestamp();
    if (!t1 || !t2)
        return std::nullopt;
    const double span = *t2 - *t1;
    const double offset = date - *t1;
    const double ratio = span == 0 ? 0 : offset / span;
    if (span < TrackPointMatcher::interpolationSeconds && 0 < ratio && ratio < 1)
        return interpolate(p1, p2, ratio, keys);
    return *t2 - date > date - *t1 ? p1 : p2;
}

} // namespace

std::optional<GPXPoint> TrackPointMatcher::matchTrackPoint(GPXDate date, const std::vector<GPXTrack>& tracks,
                                                           const GPXValueKeySet& trackValueKeyPaths)
{
    if (tracks.empty())
        return std::nullopt;
    const auto choice = chooseTrack(date, tracks);
    if (!choice)
        return std::nullopt;
    const auto points = choice->joined ? choice->joined : choosePoints(date, *choice->track);
    if (!points)
        return std::nullopt;
    return findPoint(date, *points, trackValueKeyPaths);
}
