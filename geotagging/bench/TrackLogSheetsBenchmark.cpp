// The track-log sheets' background work on generated logs: reading three GPX files of a million points in all (the
// loading sheet's run), matching 10,000 photos (the geocoding sheet's run) and one photo's derived location after
// its offset changed (the setup sheet's lookup once the pause is over). Each checks what it read or matched.
#include "geotagging/GeocodingPlan.h"
#include "geotagging/TrackLogLoader.h"
#include "geotagging/TrackPointMatcher.h"
#include "geotagging/bench/GPXBenchFile.h"

#include "bench/support/BenchSummary.h"


#include <benchmark/benchmark.h>

namespace {

long long pointCount(const std::vector<GPXTrack>& tracks)
{
    long long points = 0;
    for (const GPXTrack& track : tracks)
        for (const GPXSegment& segment : track.segments)
            points += (long long)segment.points.size();
    return points;
}

const TrackLog& millionPointLog()
{
    static const TrackLog log = [] {
        const std::atomic<bool> cancelled{false};
        return TrackLogLoader::load(benchThreeGPXFiles(), cancelled).value_or(TrackLog{});
    }();
    return log;
}

void BM_TrackLogLoading_ThreeFilesMillionPoints(benchmark::State& state)
{
    const QList<QUrl> files = benchThreeGPXFiles();
    if (!benchsummary::check(state, files.size() == 3, "the three generated GPX files could not be written"))
        return;
    std::optional<TrackLog> log;
    benchsummary::Spread seconds;
    for (auto _ : state) {
        seconds = benchsummary::repeat(3, [&] {
            const std::atomic<bool> cancelled{false};
            log = TrackLogLoader::load(files, cancelled);
        });
    }
    // Every point of every file, the files in their order, each track's points ascending in time.
    if (!benchsummary::check(state, log && pointCount(log->tracks) == 1'000'000 && log->unreadableFiles.isEmpty() && log->tracks.size() == 3,
                             "the three files did not give their million points"))
        return;
    for (const GPXTrack& track : log->tracks)
        for (const GPXSegment& segment : track.segments)
            for (std::size_t i = 1; i < segment.points.size(); ++i)
                if (!benchsummary::check(state, *segment.points[i - 1].timestamp() <= *segment.points[i].timestamp(),
                                         "a segment's points are out of order"))
                    return;
    if (!benchsummary::checkRounds(state, seconds, 3))
        return;
    state.counters["seconds"] = seconds.median;
    benchsummary::addRow({"Loading three GPX files of 1,000,000 points in all, read and ordered (the loading sheet's run)",
                          benchsummary::formatSpread(seconds, 1e3, "ms"), "≤ 4 s", "", "", seconds.median <= 4});
}
BENCHMARK(BM_TrackLogLoading_ThreeFilesMillionPoints)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Geocoding_TenThousandPhotos(benchmark::State& state)
{
    const TrackLog& log = millionPointLog();
    if (!benchsummary::check(state, pointCount(log.tracks) == 1'000'000, "the million-point log was not read"))
        return;
    // Photos spread over the first file's hours, one in ten already located; none outside the log.
    std::vector<GeocodingPhoto> photos;
    for (int i = 0; i < 10'000; ++i)
        photos.push_back({benchGPXStart + 30.5 * i, i % 10 == 0});
    const std::atomic<bool> cancelled{false};
    GeocodingPlan plan;
    benchsummary::Spread seconds;
    for (auto _ : state) {
        seconds = benchsummary::repeat(9, [&] {
            plan = Geocoding::plan(photos, log.tracks, log.trackValueKeyPaths, 0, cancelled);
            benchmark::DoNotOptimize(plan.locations.size());
        });
    }
    if (!benchsummary::check(state, plan.locations.size() == photos.size() && plan.toOverwrite.size() == 1000 && plan.toWrite.size() == 9000,
                             "not every photo was matched (" + std::to_string(plan.locations.size()) + ")"))
        return;
    if (!benchsummary::checkRounds(state, seconds, 9))
        return;
    benchsummary::addRow({"Matching 10,000 photos to a 1,000,000-point log into the geocoding sheet's lists",
                          benchsummary::formatSpread(seconds, 1e3, "ms"), "≤ 50 ms", "", "", seconds.median <= 0.050});
}
BENCHMARK(BM_Geocoding_TenThousandPhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DerivedLocation_AfterOffsetChange(benchmark::State& state)
{
    const TrackLog& log = millionPointLog();
    if (!benchsummary::check(state, pointCount(log.tracks) == 1'000'000, "the million-point log was not read"))
        return;
    // Each round: a new offset for the photo on show, and the lookup the sheet runs once the pause is over.
    double offset = 0;
    std::optional<GPXPoint> point;
    benchsummary::Spread seconds;
    for (auto _ : state) {
        seconds = benchsummary::repeat(101, [&] {
            offset += 37.25;
            point = TrackPointMatcher::matchTrackPoint(benchGPXStart + 200'000.5 + offset, log.tracks,
                                                       log.trackValueKeyPaths);
            benchmark::DoNotOptimize(point);
        });
    }
    if (!benchsummary::check(state, point && point->latitude() && point->longitude(), "the photo inside the log got no location"))
        return;
    if (!benchsummary::checkRounds(state, seconds, 101))
        return;
    benchsummary::addRow({"The setup sheet's derived location after an offset change (1,000,000-point log)",
                          benchsummary::formatSpread(seconds, 1e6, "µs"), "≤ 5 ms", "", "", seconds.median <= 0.005});
}
BENCHMARK(BM_DerivedLocation_AfterOffsetChange)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
