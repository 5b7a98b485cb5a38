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
// of each answer (the new location as two doubles, or none) in the photos' order. Reports photo times matched per
// second, in rounds.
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
    std::size_t found = 0;
    benchsummary::Spread seconds;
    for (auto _ : state) {
        seconds = benchsummary::repeat(9, [&] {
            std::vector<std::optional<std::pair<double, double>>> locations;
            locations.reserve(photos.size());
            for (GPXDate photo : photos) {
                const auto point = TrackPointMatcher::matchTrackPoint(photo, log.first, log.second);
                if (point && point->hasCoordinates())
                    locations.emplace_back(std::in_place, point->latitude()->toDouble(), point->longitude()->toDouble());
                else
                    locations.emplace_back();
            }
            found = std::size_t(std::count_if(locations.begin(), locations.end(), [](const auto& l) { return l.has_value(); }));
            benchmark::DoNotOptimize(locations.data());
        });
    }
    const benchsummary::Spread rate{kPhotos / seconds.median, kPhotos / seconds.max, kPhotos / seconds.min};
    state.counters["matches_per_s"] = rate.median;
    state.counters["min_per_s"] = rate.min;
    state.counters["max_per_s"] = rate.max;
    state.counters["matched_share"] = double(found) / kPhotos;
    benchsummary::addRow({"Photo times matched to a 1,000,000-point track log (batch of 100,000)",
                          benchsummary::formatSpread(rate, 1e-6, "M/s"), "≥ 2 M/s", "", "", rate.median >= 2e6});
}
BENCHMARK(BM_TrackPointMatcher_MillionPointLog)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
