#include "geotagging/GPXParser.h"
#include "geotagging/TrackPointMatcher.h"
#include "geotagging/bench/GPXBenchFile.h"

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

// Photo times spread over the generated million-point log, most between two fixes (interpolated), some exactly on
// a fix; reports photo times matched per second, in rounds.
void BM_TrackPointMatcher_MillionPointLog(benchmark::State& state)
{
    static const auto log = [] {
        GPXParser parser(QUrl::fromLocalFile(benchGPXPath(1'000'000)));
        parser.parse();
        std::fflush(stdout);
        return std::make_pair(parser.takeTracks().value_or(std::vector<GPXTrack>{}),
                              parser.trackValueKeyPaths().value_or(GPXValueKeySet{}));
    }();
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> offset(-600, 1'000'000 + 600);
    std::vector<double> photos(4096);
    for (double& photo : photos)
        photo = benchGPXStart + (random() % 4 ? offset(random) : std::floor(offset(random)));
    long long found = 0;
    std::vector<double> perSecond;
    for (auto _ : state) {
        // Rounds of 100,000 matches; the figure is photo times matched per second in each.
        constexpr int kMatches = 100'000;
        for (int round = 0; round < 9; ++round) {
            found = 0;
            const auto seconds = benchsummary::repeat(1, [&] {
                for (int i = 0; i < kMatches; ++i) {
                    const auto point = TrackPointMatcher::matchTrackPoint(photos[size_t(i) % photos.size()], log.first,
                                                                          log.second);
                    found += point.has_value();
                    benchmark::DoNotOptimize(point);
                }
            });
            perSecond.push_back(kMatches / seconds.median);
        }
    }
    const auto rate = benchsummary::spread(perSecond);
    state.counters["matches_per_s"] = rate.median;
    state.counters["min_per_s"] = rate.min;
    state.counters["max_per_s"] = rate.max;
    state.counters["matched_share"] = double(found) / 100'000;
    benchsummary::addRow({"Photo times matched to a 1,000,000-point track log", benchsummary::formatSpread(rate, 1e-6, "M/s"),
                          "≥ 2 M/s", "", "", rate.median >= 2e6});
}
BENCHMARK(BM_TrackPointMatcher_MillionPointLog)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
