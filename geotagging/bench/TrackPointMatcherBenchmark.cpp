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
    static const auto log = [] {
        GPXParser parser(QUrl::fromLocalFile(benchGPXPath(1'000'000)));
        parser.parse();
        std::fflush(stdout);
        return std::make_pair(parser.takeTracks().value_or(std::vector<GPXTrack>{}),
                              parser.trackValueKeyPaths().value_or(GPXValueKeySet{}));
    }();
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
    benchsummary::Spread batchSeconds;
    benchsummary::Spread singleSeconds;
    for (auto _ : state) {
        batchSeconds = benchsummary::repeat(9, [&] {
            Locations locations;
            locations.reserve(photos.size());
            TrackPointMatcher::matchTrackPoints(photos, log.first, log.second,
                                                [&](std::size_t, std::optional<GPXPoint>&& point) {
                                                    keep(locations, point);
                                                    return true;
                                                });
            batchShare = matchedShare(locations);
            benchmark::DoNotOptimize(locations.data());
        });
        singleSeconds = benchsummary::repeat(9, [&] {
            Locations locations;
            locations.reserve(photos.size());
            for (GPXDate photo : photos)
                keep(locations, TrackPointMatcher::matchTrackPoint(photo, log.first, log.second));
            singleShare = matchedShare(locations);
            benchmark::DoNotOptimize(locations.data());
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
    if (batchShare != singleShare)
        state.SkipWithError("the batch and the single calls matched different photos");
    benchsummary::addRow({"Photo times matched to a 1,000,000-point track log (batch of 100,000, as geocoding matches)",
                          benchsummary::formatSpread(rate, 1e-6, "M/s"), "≥ 2 M/s", "", "", rate.median >= 2e6});
    benchsummary::addRow({"The same photo times matched one call each (as the setup sheet previews one photo)",
                          benchsummary::formatSpread(singleRate, 1e-6, "M/s"), "", "", "", true});
}
BENCHMARK(BM_TrackPointMatcher_MillionPointLog)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
