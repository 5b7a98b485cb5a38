#include "geotagging/GPXParser.h"
#include "geotagging/TrackPointMatcher.h"
#include "geotagging/bench/GPXBenchFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

// Photo times spread over the generated million-point log, most between two fixes (interpolated), some exactly on
// a fix; reports photo times matched per second.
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
    std::size_t next = 0;
    long long found = 0;
    for (auto _ : state) {
        const auto point = TrackPointMatcher::matchTrackPoint(photos[next++ % photos.size()], log.first, log.second);
        found += point.has_value();
        benchmark::DoNotOptimize(point);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["matched_share"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_TrackPointMatcher_MillionPointLog);

} // namespace

BENCHMARK_MAIN();
