/*
 * Checks how a photo's moment is matched to a point of the recorded tracks: taken from a fix,
 * interpolated between two, snapped to a near one across a gap, or not found. Small logs are built
 * from decimal texts and the result is compared as text, with "none" for no match. The later tests
 * compare different ways to the same answer: bracketMoment against plain halving, segments with
 * times beside their points against those without, and batches against single calls. Their random
 * input has fixed seeds, so a failure repeats.
 */
#include "GPXDump.h"
#include "GPXTestLog.h"

#include "geotagging/GPXParser.h"
#include "geotagging/TrackPointBracket.h"
#include "geotagging/TrackPointMatcher.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Building from text keeps the decimals exact, so results such as 10.2 can be compared as strings.
Decimal d(const char* text) { return Decimal::fromString(std::string_view(text)); }

// A fix `seconds` after 1970-01-01T00:00:00Z.
GPXPoint fix(double seconds, const char* latitude, const char* longitude)
{
    GPXPoint point(d(latitude), d(longitude));
    point.setTimestamp(seconds);
    return point;
}

// Takes the point by value and returns it, so that calls can be nested to set several values.
GPXPoint with(GPXPoint point, GPXValueKey key, const char* value)
{
    point.setValue(key, d(value));
    return point;
}

GPXSegment segment(std::vector<GPXPoint> points) { return segmentOf(points); }

GPXTrack track(std::vector<GPXSegment> segments) { return trackOf(QStringLiteral("T"), std::move(segments)); }

const GPXValueKeySet coordinates{GPXValueKey::Latitude, GPXValueKey::Longitude};

// A returned fix shows its own time in the text, whereas an interpolated point has none. The
// expected strings thus also tell which way a result was reached.
std::string match(double seconds, const std::vector<GPXTrack>& tracks, const GPXValueKeySet& keys = coordinates)
{
    const auto point = TrackPointMatcher::matchTrackPoint(seconds, tracks, keys);
    return point ? dumpPoint(*point) : std::string("none");
}

// Fixes A (t = 0 s) to B (t = 60 s) of the worked example, and two more a minute apart each.
const std::vector<GPXTrack> walk = {track({segment({fix(0, "10.0", "20.0"), fix(60, "10.6", "20.3"),
                                                    fix(120, "11", "21"), fix(180, "12", "22")})})};

} // namespace

TEST(TrackPointMatcher, FindsFixesAndInterpolates)
{
    // Second 20 is a third of the way from 0 to 60: 10 + 0.6 / 3 = 10.2 and 20 + 0.3 / 3 = 20.1. A
    // moment 180 seconds outside the track already gives no match.
    struct Case {
        const char* title;
        double photo;
        const char* expected;
    } const cases[] = {
        {"exactly at an inner fix", 60, "latitude=10.6 longitude=20.3 time=1970-01-01T00:01:00Z"},
        {"between two fixes", 20, "latitude=10.2 longitude=20.1"},
        {"half way", 150, "latitude=11.5 longitude=21.5"},
        {"exactly at the first fix", 0, "latitude=10 longitude=20 time=1970-01-01T00:00:00Z"},
        {"exactly at the last fix", 180, "latitude=12 longitude=22 time=1970-01-01T00:03:00Z"},
        {"three minutes after the end", 360, "none"},
        {"three minutes before the start", -180, "none"},
        {"an hour later", 3780, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match(c.photo, walk), c.expected) << c.title;
}

TEST(TrackPointMatcher, NothingToMatch)
{
    EXPECT_EQ(match(0, {}), "none");
    // Points without a timestamp cannot be matched, whatever the moment.
    const std::vector<GPXTrack> untimed = {track({segment({GPXPoint(d("1"), d("2")), GPXPoint(d("3"), d("4"))})})};
    for (double photo : {-1e9, 0.0, 1e9})
        EXPECT_EQ(match(photo, untimed), "none");
    // NaN compares false with every time, so it has to end as no match and not as some arbitrary
    // fix.
    EXPECT_EQ(match(std::nan(""), walk), "none");
}

TEST(TrackPointMatcher, InterpolatesOnlyCloseFixes)
{
    // Fixes 240 seconds apart are no longer interpolated; the nearer one is taken as it is. Second
    // 100 is nearer to 0, second 121 nearer to 240.
    const std::vector<GPXTrack> sparse = {track({segment({fix(0, "1", "1"), fix(240, "2", "2")})})};
    EXPECT_EQ(match(100, sparse), "latitude=1 longitude=1 time=1970-01-01T00:00:00Z");
    EXPECT_EQ(match(120, sparse), "latitude=2 longitude=2 time=1970-01-01T00:04:00Z");  // a tie goes to the later
    EXPECT_EQ(match(121, sparse), "latitude=2 longitude=2 time=1970-01-01T00:04:00Z");
    // One second less between the fixes and the same moment is interpolated, which shows in the
    // missing time.
    const std::vector<GPXTrack> close = {track({segment({fix(0, "1", "1"), fix(239, "2", "2")})})};
    EXPECT_EQ(match(100, close).find("time="), std::string::npos);
}

TEST(TrackPointMatcher, InterpolatesTheValueSet)
{
    const GPXValueKeySet keys{GPXValueKey::Latitude, GPXValueKey::Longitude, GPXValueKey::Heading,
                              GPXValueKey::Altitude, GPXValueKey::WaterDepth};
    const auto log = [](const char* headingA, const char* headingB) {
        // Altitude is set on the first fix alone, so it cannot be interpolated and is missing from
        // the results below.
        GPXPoint a = with(with(fix(0, "1", "1"), GPXValueKey::Heading, headingA), GPXValueKey::Altitude, "100");
        GPXPoint b = with(fix(60, "1", "1"), GPXValueKey::Heading, headingB);
        a.setValue(GPXValueKey::WaterDepth, d("2"));
        b.setValue(GPXValueKey::WaterDepth, d("4"));
        b.setValue(GPXValueKey::Speed, d("9"));  // outside the value set
        return std::vector<GPXTrack>{track({segment({a, b})})};
    };
    // Headings turn the short way: from 350 to 10 is +20 degrees, so half way is 360, written as
    // 0. Water depth is plain linear, 2 to 4 giving 3.
    EXPECT_EQ(match(30, log("350", "10"), keys), "latitude=1 longitude=1 heading=0 waterDepth=3");
    // Here the short way is -20 degrees, and a quarter of it leads from 10 to 5.
    EXPECT_EQ(match(15, log("10", "350"), keys), "latitude=1 longitude=1 heading=5 waterDepth=2.5");
    EXPECT_EQ(match(45, log("90", "180"), keys), "latitude=1 longitude=1 heading=157.5 waterDepth=3.5");
    // Longitude is returned although the set names only latitude; heading and depth, which are not
    // in the set, are left out.
    EXPECT_EQ(match(30, log("10", "350"), GPXValueKeySet{GPXValueKey::Latitude}), "latitude=1 longitude=1");
}

TEST(TrackPointMatcher, TakesTheShortWayAcrossTheDateLine)
{
    // The fixes are 0.02 degrees apart across the date line. At three quarters the sum is 179.99 +
    // 0.015 = 180.005, which is brought back into range as -179.995.
    const std::vector<GPXTrack> log = {track({segment({fix(0, "0", "179.99"), fix(60, "0.6", "-179.99")})})};
    EXPECT_EQ(match(30, log), "latitude=0.3 longitude=180");
    EXPECT_EQ(match(15, log), "latitude=0.15 longitude=179.995");
    EXPECT_EQ(match(45, log), "latitude=0.45 longitude=-179.995");
    const std::vector<GPXTrack> westward = {track({segment({fix(0, "0", "-179.5"), fix(60, "0", "179.5")})})};
    // Going west, the half-way point is written as -180, while the eastward case above gives 180:
    // the sign follows the side the walk started from.
    EXPECT_EQ(match(30, westward), "latitude=0 longitude=-180");
    EXPECT_EQ(match(45, westward), "latitude=0 longitude=179.75");
    // Exactly 180 degrees apart neither way is shorter, and the result goes through Greenwich: -10
    // + 90 = 80.
    const std::vector<GPXTrack> greenwich = {track({segment({fix(0, "0", "-10"), fix(60, "0", "170")})})};
    EXPECT_EQ(match(30, greenwich), "latitude=0 longitude=80");
}

TEST(TrackPointMatcher, ChoosesAmongTracks)
{
    // The first and third tracks last 600 seconds, the second 300. The fixes in each are too far
    // apart to interpolate, so the answer is a fix whose latitude names its track.
    const std::vector<GPXTrack> log = {
        track({segment({fix(0, "1", "1"), fix(600, "1", "1")})}),
        track({segment({fix(100, "2", "2"), fix(400, "2", "2")})}),
        track({segment({fix(0, "3", "3"), fix(600, "3", "3")})}),
    };
    EXPECT_EQ(match(200, log), "latitude=2 longitude=2 time=1970-01-01T00:01:40Z");  // the shorter track
    // The second track has ended at 400, which leaves two of equal length.
    EXPECT_EQ(match(500, log), "latitude=1 longitude=1 time=1970-01-01T00:10:00Z");  // equal lengths: the first
}

TEST(TrackPointMatcher, JoinsTracksAcrossAShortGap)
{
    const auto log = [](double secondBegins) {
        return std::vector<GPXTrack>{
            track({segment({fix(-60, "1", "1"), fix(0, "2", "2")})}),
            track({segment({fix(secondBegins, "3", "3"), fix(secondBegins + 60, "4", "4")})}),
        };
    };
    // The photo lies 480 seconds after the first track and 720 before the second, so the nearer
    // end is taken. With a gap of 1200 seconds this works even though neither track is close; with
    // 1800 it no longer does.
    EXPECT_EQ(match(480, log(1200)), "latitude=2 longitude=2 time=1970-01-01T00:00:00Z");
    EXPECT_EQ(match(900, log(1200)), "latitude=3 longitude=3 time=1970-01-01T00:20:00Z");
    EXPECT_EQ(match(480, log(1800)), "none");
    // Both tracks lie within five minutes, so the first is searched alone and has nothing after the moment.
    EXPECT_EQ(match(100, log(200)), "none");
}

TEST(TrackPointMatcher, JoinsOrSnapsSegmentsOfOneTrack)
{
    const auto log = [](double secondBegins) {
        return std::vector<GPXTrack>{track({segment({fix(-60, "1", "1"), fix(0, "2", "2")}),
                                            segment({fix(secondBegins, "3", "3"), fix(secondBegins + 60, "4", "4")})})};
    };
    // Across the 45-minute gap a moment 240 seconds before the second segment still snaps to it,
    // but one 1200 seconds after the first finds nothing. Across 20 minutes every moment tried
    // snaps to the nearer side, a tie going to the later. A gap of 200 seconds is interpolated as
    // if there were no break: 50 / 200 gives 2.25.
    struct Case {
        const char* title;
        double secondBegins;
        double photo;
        const char* expected;
    } const cases[] = {
        {"45-minute gap, just after the first", 2700, 120, "latitude=2 longitude=2 time=1970-01-01T00:00:00Z"},
        {"45-minute gap, just before the second", 2700, 2460, "latitude=3 longitude=3 time=1970-01-01T00:45:00Z"},
        {"45-minute gap, in the middle", 2700, 1200, "none"},
        {"20-minute gap, nearer the first", 1200, 300, "latitude=2 longitude=2 time=1970-01-01T00:00:00Z"},
        {"20-minute gap, nearer the second", 1200, 900, "latitude=3 longitude=3 time=1970-01-01T00:20:00Z"},
        {"20-minute gap, half way", 1200, 600, "latitude=3 longitude=3 time=1970-01-01T00:20:00Z"},
        {"gap under four minutes", 200, 50, "latitude=2.25 longitude=2.25"},
        {"at the second's first fix", 2700, 2700, "latitude=3 longitude=3 time=1970-01-01T00:45:00Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match(c.photo, log(c.secondBegins)), c.expected) << c.title;
}

TEST(TrackPointMatcher, SearchesTheEarlierOfOverlappingSegments)
{
    // Both segments cover second 200. Had the second been searched, its fix at 100 would have
    // given latitude 5; the first is searched instead, and its fix at 0 is nearer than the one at
    // 600.
    const std::vector<GPXTrack> log = {track({segment({fix(0, "1", "1"), fix(600, "1", "1")}),
                                              segment({fix(100, "5", "5"), fix(700, "5", "5")})})};
    EXPECT_EQ(match(200, log), "latitude=1 longitude=1 time=1970-01-01T00:00:00Z");
}

TEST(TrackPointMatcher, ExactFirstFixOfATrackThatTouchesAnother)
{
    // The first track ends exactly when the photo was taken and the second begins two minutes later.
    const std::vector<GPXTrack> log = {
        track({segment({fix(-600, "1", "1"), fix(0, "2", "2")})}),
        track({segment({fix(120, "3", "3"), fix(180, "4", "4")})}),
    };
    // The second track begins close enough to compete, but the exact fix has to win.
    EXPECT_EQ(match(0, log), "latitude=2 longitude=2 time=1970-01-01T00:00:00Z");
}

TEST(TrackPointMatcher, BracketsAsPlainHalvingDoes)
{
    // Plain halving, as the matcher's rule states it.
    const auto halving = [](GPXDate date, const std::vector<GPXPoint>& points) {
        // Needs at least one point, as size() - 1 would wrap around on an empty list. The loops
        // below create one or more.
        std::size_t lo = 0, hi = points.size() - 1;
        if (points.size() >= 3) {
            // Once moved, lo stands on a fix before the date and hi on one at or after it. Equal
            // times move hi, so among repeated fixes hi ends on the first: times 0, 10, 10, 20 and
            // date 10 give the pair (0, 1). A date outside the points leaves the pair at the first
            // or last two.
            while (hi - lo > 1) {
                const std::size_t mid = (lo + hi) / 2;
                if (*points[mid].timestamp() < date)
                    lo = mid;
                else
                    hi = mid;
            }
        }
        return std::make_pair(lo, hi);
    };
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        // Steady, bursty and repeated fix times.
        const int count = 1 + static_cast<int>(random() % 60);
        std::vector<GPXPoint> points;
        double t = 0;
        for (int i = 0; i < count; ++i) {
            const int kind = static_cast<int>(random() % 10);
            // One step in ten repeats the previous time and one in ten jumps 1000 seconds; the
            // rest advance by 1 to 5.
            t += kind == 0 ? 0 : kind == 1 ? 1000 : 1 + static_cast<double>(random() % 5);
            points.push_back(fix(t, "1", "1"));
        }
        for (int probe = 0; probe < 20; ++probe) {
            // The range runs from 5 seconds before zero to a little past the last fix, so dates
            // outside the points are tried too. The half second on odd probes falls between fixes,
            // whose times are whole.
            const double date = -5 + static_cast<double>(random() % static_cast<unsigned>(t + 10)) + (probe % 2) * 0.5;
            ASSERT_EQ(bracketMoment(date, points), halving(date, points)) << round << " " << date;
        }
    }
}

// A log as the reader leaves it carries each segment's times beside its points; searching them must find what
// searching the points finds. Steady, bursty and repeated fix times, a segment with a few untimed points (split
// by the reader), short and long gaps, a second track; photos on fixes, between them and in the gaps.
TEST(TrackPointMatcher, ReadLogsMatchAsTheirPointsDo)
{
    std::mt19937 random(23);
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1">)";
    double t = 1'600'000'000;
    // Drops fractions of a second, which loses nothing here because t advances in whole seconds.
    const auto stamp = [](double seconds) {
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC).toString(Qt::ISODate).toStdString();
    };
    for (int track = 0; track < 2; ++track) {
        xml += "<trk>";
        for (int segment = 0; segment < 4; ++segment) {
            xml += "<trkseg>";
            for (int i = 0; i < 300; ++i) {
                const int kind = static_cast<int>(random() % 20);
                // The jump of 200 seconds stays under the 240 at which interpolation ends, so both
                // sides of it are still joined.
                t += kind == 0 ? 0 : kind == 1 ? 200 : 1 + random() % 5;
                xml += "<trkpt lat=\"" + std::to_string(47 + i * 1e-4) + "\" lon=\"" + std::to_string(8 - i * 1e-4)
                    + "\"><ele>" + std::to_string(400 + i % 7) + "</ele>";
                // Leaves 6 of the 300 points in each third segment without a time.
                if (!(segment == 2 && i % 50 == 7))
                    xml += "<time>" + stamp(t) + "</time>";
                xml += "</trkpt>";
            }
            xml += "</trkseg>";
            // An hour follows each second segment and ten minutes follow the others, the last of a
            // track included. The log thus has gaps too long to snap across as well as shorter
            // ones.
            t += segment == 1 ? 3600 : 600;
        }
        xml += "</trk>";
    }
    xml += "</gpx>";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("log.gpx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.data(), static_cast<qint64>(xml.size()));
    // Closing writes out what is still buffered, so the parser reads the whole file.
    file.close();
    GPXParser parser(QUrl::fromLocalFile(file.fileName()));
    parser.parse();
    // A failed parse turns into an empty list, which the size check below reports.
    const std::vector<GPXTrack> read = parser.takeTracks().value_or(std::vector<GPXTrack>{});
    const GPXValueKeySet keys = parser.trackValueKeyPaths().value_or(GPXValueKeySet{});
    ASSERT_EQ(read.size(), 4u);  // the untimed points of each third segment make a track of their own
    std::vector<GPXTrack> pointsOnly = read;
    for (GPXTrack& track : pointsOnly) {
        for (GPXSegment& segment : track.segments) {
            // The times have to be present before they are cleared; otherwise both copies would be
            // searched in the same way and the comparison would prove nothing.
            EXPECT_EQ(segment.pointTimes().size(), segment.points.size());
            segment.times.clear();
        }
    }

    // Starts 400 seconds before the first track, so some photos precede it. The range ends at t,
    // which has moved 600 seconds past the last fix.
    const double first = *read.front().beginDate - 400;
    const double span = t - first;
    std::vector<double> dates;
    for (int probe = 0; probe < 20'000; ++probe) {
        // Whole seconds often fall exactly on a fix. Every third date then gets a fraction in
        // milliseconds, to land between them as well.
        double date = first + std::floor(static_cast<double>(random() % static_cast<unsigned>(span)));
        if (probe % 3 == 0)
            date += static_cast<double>(random() % 1000) / 1000;
        ASSERT_EQ(match(date, read, keys), match(date, pointsOnly, keys)) << std::fixed << date;
        // The dates stay in random order, so the batch below cannot rely on them being sorted.
        dates.push_back(date);
    }

    // A batch gets, in order, what matching each moment alone gets, with or without the times beside the points.
    for (const std::vector<GPXTrack>* tracks : {&read, static_cast<const std::vector<GPXTrack>*>(&pointsOnly)}) {
        std::size_t next = 0;
        TrackPointMatcher::matchTrackPoints(dates, *tracks, keys, [&](std::size_t index, std::optional<GPXPoint>&& point) {
            // The answers have to come in the order of the dates, with no index left out or
            // repeated; next also counts them for the final check.
            EXPECT_EQ(index, next++);
            EXPECT_EQ(point ? dumpPoint(*point) : std::string("none"), match(dates[index], *tracks, keys))
                << std::fixed << dates[index];
            // Returning false ends the batch at the first failure instead of printing thousands.
            return !HasFailure();
        });
        EXPECT_EQ(next, dates.size());
    }
}

TEST(TrackPointMatcher, BatchStopsWhenAskedAndMatchesNothingWithoutTracks)
{
    // Unsorted on purpose of the check: the third date lies far before the walk, so the expected
    // answers include a "none" between matches.
    const std::vector<double> dates = {30, 90, -500, 150, 180, 10'000};
    std::vector<std::string> answers;
    TrackPointMatcher::matchTrackPoints(dates, walk, coordinates, [&](std::size_t, std::optional<GPXPoint>&& point) {
        answers.push_back(point ? dumpPoint(*point) : "none");
        // The fourth answer is still delivered before false ends the batch, so exactly four are
        // kept.
        return answers.size() < 4;
    });
    ASSERT_EQ(answers.size(), 4u);
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], match(dates[i], walk)) << i;

    std::size_t calls = 0;
    TrackPointMatcher::matchTrackPoints(dates, {}, coordinates, [&](std::size_t, std::optional<GPXPoint>&& point) {
        EXPECT_FALSE(point.has_value());
        // True on each call, so the batch runs to its end while the calls are counted; without
        // tracks every date still gets its empty answer.
        return ++calls > 0;
    });
    EXPECT_EQ(calls, dates.size());
    TrackPointMatcher::matchTrackPoints({}, walk, coordinates, [&](std::size_t, std::optional<GPXPoint>&&) {
        // With no dates the callback must not run, so reaching it is a failure in itself.
        ADD_FAILURE() << "no moments, no answers";
        return true;
    });
}
