#include "bench/support/BenchMain.h"
#include "geotagging/GPXParser.h"
#include "geotagging/TrackPointMatcher.h"
#include "geotagging/bench/GPXBenchFile.h"

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// A batch of photo times, in no particular order, spread over the generated million-point log: most between two
// fixes (interpolated), some exactly on a fix, a few just outside. The batch is made once, so every round does the
// same work: matching every photo of the batch with every value the log carries, and keeping what geocoding keeps
// of each answer (the new location as two doubles, or none) in the photos' order. Geocoding matches its batch with
// `matchTrackPoints`; the same batch matched one `matchTrackPoint` call at a time (as the setup sheet's preview
// matches its one photo) is reported beside it. Reports photo times matched per second, in rounds.
void BM_TrackPointMatcher_MillionPointLog(benchmark::State& state)
{
    struct Log {
        bool parsed = false;
        std::vector<GPXTrack> tracks;
        GPXValueKeySet keys;
    };
    static const Log log = [] {
        Log read;
        const QString path = benchGPXPath(1'000'000);
        if (path.isEmpty())
            return read;
        GPXParser parser(QUrl::fromLocalFile(path));
        read.parsed = parser.parse();
        std::fflush(stdout);
        read.tracks = parser.takeTracks().value_or(std::vector<GPXTrack>{});
        read.keys = parser.trackValueKeyPaths().value_or(GPXValueKeySet{});
        return read;
    }();
    // The figure means something only for the log it names: every point read, with its coordinates and time.
    std::size_t points = 0;
    for (const GPXTrack& track : log.tracks)
        for (const GPXSegment& segment : track.segments)
            points += segment.points.size();
    if (!benchsummary::check(state, log.parsed && points == 1'000'000,
                             "the million-point log was not read (" + std::to_string(points) + " points)"))
        return;
    constexpr std::size_t kPhotos = 100'000;
    static const std::vector<GPXDate> photos = [] {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> offset(-600, 1'000'000 + 600);
        std::vector<GPXDate> times(kPhotos);
        for (GPXDate& time : times)
            time = benchGPXStart + (random() % 4 ? offset(random) : std::floor(offset(random)));
        return times;
    }();
    using Locations = std::vector<std::optional<std::pair<double, double>>>;
    const auto keep = [](Locations& locations, const std::optional<GPXPoint>& point) {
        if (point && point->hasCoordinates())
            locations.emplace_back(std::in_place, point->latitude()->toDouble(), point->longitude()->toDouble());
        else
            locations.emplace_back();
    };
    const auto matchedShare = [](const Locations& locations) {
        return double(std::count_if(locations.begin(), locations.end(), [](const auto& l) { return l.has_value(); }))
            / kPhotos;
    };
    double batchShare = 0;
    double singleShare = 0;
    Locations batchAnswers;
    Locations singleAnswers;
    benchsummary::Spread batchSeconds;
    benchsummary::Spread singleSeconds;
    for (auto _ : state) {
        batchSeconds = benchsummary::repeat(9, [&] {
            Locations locations;
            locations.reserve(photos.size());
            TrackPointMatcher::matchTrackPoints(photos, log.tracks, log.keys,
                                                [&](std::size_t, std::optional<GPXPoint>&& point) {
                                                    keep(locations, point);
                                                    return true;
                                                });
            batchShare = matchedShare(locations);
            benchmark::DoNotOptimize(locations.data());
            batchAnswers = std::move(locations);
        });
        singleSeconds = benchsummary::repeat(9, [&] {
            Locations locations;
            locations.reserve(photos.size());
            for (GPXDate photo : photos)
                keep(locations, TrackPointMatcher::matchTrackPoint(photo, log.tracks, log.keys));
            singleShare = matchedShare(locations);
            benchmark::DoNotOptimize(locations.data());
            singleAnswers = std::move(locations);
        });
    }
    const auto rateOf = [](const benchsummary::Spread& seconds) {
        return benchsummary::Spread{kPhotos / seconds.median, kPhotos / seconds.max, kPhotos / seconds.min};
    };
    const benchsummary::Spread rate = rateOf(batchSeconds);
    const benchsummary::Spread singleRate = rateOf(singleSeconds);
    state.counters["matches_per_s"] = rate.median;
    state.counters["min_per_s"] = rate.min;
    state.counters["max_per_s"] = rate.max;
    state.counters["single_calls_per_s"] = singleRate.median;
    state.counters["matched_share"] = batchShare;
    // Nearly every photo lies within the log (a few are made to fall just outside it), and both forms agree.
    if (!benchsummary::check(state, batchAnswers.size() == kPhotos && batchAnswers == singleAnswers,
                             "the batch and the single calls gave different answers"))
        return;
    if (!benchsummary::check(state, batchShare >= 0.99 && batchShare <= 0.9999,
                             "matched " + std::to_string(batchShare * 100) + " % of the photos, not 99–99.99 %"))
        return;
    if (!benchsummary::checkRounds(state, batchSeconds, 9) || !benchsummary::checkRounds(state, singleSeconds, 9))
        return;
    benchsummary::addRow({"Photo times matched to a 1,000,000-point track log (batch of 100,000, as geocoding matches)",
                          benchsummary::formatSpread(rate, 1e-6, "M/s"), "≥ 2 M/s", "", "", rate.median >= 2e6});
    benchsummary::addRow({"The same photo times matched one call each (as the setup sheet previews one photo)",
                          benchsummary::formatSpread(singleRate, 1e-6, "M/s"), "", "", "", true});
}
BENCHMARK(BM_TrackPointMatcher_MillionPointLog)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsummary::runBenchmarks(argc, argv);
}
