#include "geotagging/TrackPointMatcher.h"

#include "geotagging/TrackPointBracket.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

// Asks memory for the line at `address`. An asm statement, because the compiler counts a plain prefetch as no
// effect at all and drops a function that does nothing else, as asking ahead for a later moment does.
void prefetchLine(const void* address)
{
#if defined(__x86_64__)
    __asm__ volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

void prefetchPoint(const GPXPoint& point)
{
    const char* const bytes = reinterpret_cast<const char*>(&point);
    for (std::size_t offset = 0; offset < sizeof point; offset += 64)
        prefetchLine(bytes + offset);
    prefetchLine(bytes + sizeof point - 1);
}

// The points to search: one segment's points, or two neighbouring segments' points one after the other, with
// their times when the segments carry them.
class PointRun {
public:
    PointRun() = default;
    explicit PointRun(const GPXSegment& segment) : m_first(segment.points), m_firstTimes(segment.pointTimes()) {}
    PointRun(const GPXSegment& first, const GPXSegment& second)
        : m_first(first.points), m_second(second.points), m_firstTimes(first.pointTimes()),
          m_secondTimes(second.pointTimes())
    {
    }
    explicit PointRun(const GPXPoint& point) : m_first(&point, 1) {}

    std::size_t size() const { return m_first.size() + m_second.size(); }
    const GPXPoint& operator[](std::size_t i) const
    {
        return i < m_first.size() ? m_first[i] : m_second[i - m_first.size()];
    }
    bool hasTimes() const
    {
        return m_firstTimes.size() == m_first.size() && m_secondTimes.size() == m_second.size() && size() > 1;
    }
    // Only when hasTimes().
    std::optional<GPXDate> time(std::size_t i) const
    {
        const GPXDate t = i < m_first.size() ? m_firstTimes[i] : m_secondTimes[i - m_first.size()];
        return t == t ? std::optional<GPXDate>(t) : std::nullopt;
    }
    std::optional<GPXDate> timestamp(std::size_t i) const { return hasTimes() ? time(i) : (*this)[i].timestamp(); }
    // The time at the guess and every line of the two points a steady pace puts around the moment: mid and
    // mid + 1 (at most `last`). Asking for mid - 1 as well measured no better: more lines only compete.
    void prefetchAround(std::size_t mid, std::size_t last) const
    {
        if (hasTimes())
            prefetchLine(mid < m_first.size() ? &m_firstTimes[mid] : &m_secondTimes[mid - m_first.size()]);
        prefetchPoint((*this)[mid]);
        if (mid < last)
            prefetchPoint((*this)[mid + 1]);
    }

private:
    std::span<const GPXPoint> m_first;
    std::span<const GPXPoint> m_second;
    std::span<const GPXDate> m_firstTimes;
    std::span<const GPXDate> m_secondTimes;
};

// The run's times seen as points for the bracket search.
class TimesOfRun {
public:
    struct Time {
        std::optional<GPXDate> value;
        std::optional<GPXDate> timestamp() const { return value; }
    };
    explicit TimesOfRun(const PointRun& run) : m_run(run) {}
    std::size_t size() const { return m_run.size(); }
    Time operator[](std::size_t i) const { return {m_run.time(i)}; }
    // The points too: when the guess is right, as with a steady pace, they come in the same wait as the times.
    void prefetchAround(std::size_t mid, std::size_t last) const { m_run.prefetchAround(mid, last); }

private:
    const PointRun& m_run;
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
    return TrackChoice{nullptr, PointRun(*beforeSegment, *afterSegment)};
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
        return PointRun(*containing);

    const GPXSegment* before = latest(
        segments, [&](const GPXSegment& s) { return s.isDated() && *s.endDate <= date; }, endOf<GPXSegment>);
    const GPXSegment* after = earliest(
        segments, [&](const GPXSegment& s) { return s.isDated() && *s.beginDate >= date; }, beginOf<GPXSegment>);
    if (!before || !after)
        return std::nullopt;
    if (endOf(*before) + Matcher::gapSeconds > beginOf(*after))
        return PointRun(*before, *after);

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
        return PointRun(starting->points.front());
    }
    const GPXSegment* ending = nullptr;  // the last of equals
    for (const GPXSegment& s : segments) {
        if (s.endDate && date - Matcher::windowSeconds <= *s.endDate && *s.endDate <= date
            && (!ending || *s.endDate >= *ending->endDate))
            ending = &s;
    }
    if (!ending || ending->points.empty() || !ending->points.back().timestamp())
        return std::nullopt;
    return PointRun(ending->points.back());
}

// Longitude moves the short way round: across the 180° meridian rather than through Greenwich.
Decimal interpolateLongitude(Decimal a, Decimal b, Decimal ratio)
{
    static const Decimal half = Decimal::fromInteger(180);
    static const Decimal minusHalf = -half;
    static const Decimal full = Decimal::fromInteger(360);
    // A rough value answers at once away from ±180; near it (and for not-a-number) the exact comparison does.
    const auto clearlyWithin = [](Decimal value) {
        const double approximate = value.roughDouble();
        return approximate > -179.5 && approximate < 179.5;
    };
    const auto onEarth = [&](Decimal value) {
        return clearlyWithin(value)
            || (Decimal::compare(value, half) <= 0 && Decimal::compare(value, minusHalf) >= 0 && !value.isNaN());
    };
    if (!onEarth(a) || !onEarth(b))
        return Decimal::interpolated(a, b, ratio);
    Decimal difference = b - a;
    if (!clearlyWithin(difference)) {
        if (Decimal::compare(difference, half) > 0)
            difference = difference - full;
        else if (Decimal::compare(difference, minusHalf) < 0)
            difference = difference + full;
    }
    Decimal result = Decimal::plusProduct(a, difference, ratio);
    if (!clearlyWithin(result)) {
        if (Decimal::compare(result, half) > 0)
            result = result - full;
        else if (Decimal::compare(result, minusHalf) < 0)
            result = result + full;
    }
    return result;
}

GPXPoint interpolate(const GPXPoint& p1, const GPXPoint& p2, double ratio, const GPXValueKeySet& keys)
{
    const Decimal r = Decimal::fromDouble(ratio);
    std::optional<Decimal> latitude, longitude;
    if (p1.latitude() && p2.latitude())
        latitude = Decimal::interpolated(*p1.latitude(), *p2.latitude(), r);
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
        if (*a == *b && key != GPXValueKey::Heading) {  // a + (a - a) × r is a
            point.setValue(key, *a);
            continue;
        }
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
            point.setValue(key, Decimal::interpolated(*a, *b, r));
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
    if (points.timestamp(0) == date)
        return points[0];
    if (points.timestamp(n - 1) == date)
        return points[n - 1];
    const auto [lo, hi] = points.hasTimes() ? bracketMoment(date, TimesOfRun(points)) : bracketMoment(date, points);
    // Ask for the two points now: the ratio below needs only their times, so memory answers meanwhile.
    prefetchPoint(points[lo]);
    prefetchPoint(points[hi]);
    const auto t1 = points.timestamp(lo);
    const auto t2 = points.timestamp(hi);
    if (!t1 || !t2)
        return std::nullopt;
    const double span = *t2 - *t1;
    const double offset = date - *t1;
    const double ratio = span == 0 ? 0 : offset / span;
    if (span < TrackPointMatcher::interpolationSeconds && 0 < ratio && ratio < 1)
        return interpolate(points[lo], points[hi], ratio, keys);
    return *t2 - date > date - *t1 ? points[lo] : points[hi];
}

// Stages 1 and 2: the points to search for the moment.
std::optional<PointRun> pointsToSearch(GPXDate date, const std::vector<GPXTrack>& tracks)
{
    if (tracks.empty())
        return std::nullopt;
    auto choice = chooseTrack(date, tracks);
    if (!choice)
        return std::nullopt;
    return choice->joined ? std::move(choice->joined) : choosePoints(date, *choice->track);
}

// Asks memory for what the search for `date` in `points` will look at first.
void prefetchSearch(GPXDate date, const PointRun& points)
{
    if (!points.hasTimes() || points.size() < 3)
        return;
    const std::size_t last = points.size() - 1;
    if (const auto mid = guessFromEnds(date, TimesOfRun(points), 0, last))
        points.prefetchAround(*mid, last);
}

} // namespace

std::optional<GPXPoint> TrackPointMatcher::matchTrackPoint(GPXDate date, const std::vector<GPXTrack>& tracks,
                                                           const GPXValueKeySet& trackValueKeyPaths)
{
    const auto points = pointsToSearch(date, tracks);
    if (!points)
        return std::nullopt;
    return findPoint(date, *points, trackValueKeyPaths);
}

void TrackPointMatcher::matchTrackPoints(std::span<const GPXDate> dates, const std::vector<GPXTrack>& tracks,
                                         const GPXValueKeySet& trackValueKeyPaths,
                                         const std::function<bool(std::size_t, std::optional<GPXPoint>&&)>& take)
{
    // A moment's points are chosen `ahead` places early and kept until its turn: a miss in a log of millions of
    // points costs about as much as matching, and this many in flight hide it.
    constexpr std::size_t ahead = 8;
    std::array<std::optional<PointRun>, ahead> waiting;
    const auto prepare = [&](std::size_t i) {
        std::optional<PointRun>& points = waiting[i % ahead];
        points = pointsToSearch(dates[i], tracks);
        if (points)
            prefetchSearch(dates[i], *points);
    };
    for (std::size_t i = 0; i < std::min(ahead, dates.size()); ++i)
        prepare(i);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const std::optional<PointRun> points = waiting[i % ahead];
        if (i + ahead < dates.size())
            prepare(i + ahead);
        if (!take(i, points ? findPoint(dates[i], *points, trackValueKeyPaths) : std::nullopt))
            return;
    }
}
