#include "geotagging/GPXParser.h"
#include "geotagging/bench/GPXBenchFile.h"
#include "geotagging/bench/GPXBenchMemory.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

long long countPoints(const std::vector<GPXTrack>& tracks)
{
    long long points = 0;
    for (const GPXTrack& track : tracks) {
        for (const GPXSegment& segment : track.segments)
            points += static_cast<long long>(segment.points.size());
    }
    return points;
}

// Reads the generated million-point log; reports points per second and the memory the result holds per point
// (heap in use, and resident growth including the peak while reading).
void BM_GPXParser_ReadMillionPoints(benchmark::State& state)
{
    const long long points = state.range(0);
    const QString path = benchGPXPath(points);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    std::fflush(stdout);
    double heapPerPoint = 0, residentPerPoint = 0, peakPerPoint = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t heapBefore = GPXBenchMemory::heapBytesInUse();
        const std::int64_t residentBefore = GPXBenchMemory::residentBytes();
        GPXBenchMemory::resetPeak();
        state.ResumeTiming();

        GPXParser parser(QUrl::fromLocalFile(path));
        if (!parser.parse()) {
            state.SkipWithError("the file did not parse");
            return;
        }

        state.PauseTiming();
        const long long read = countPoints(*parser.tracks());
        if (read != points)
            state.SkipWithError("points missing");
        heapPerPoint = double(GPXBenchMemory::heapBytesInUse() - heapBefore) / double(read);
        residentPerPoint = double(GPXBenchMemory::residentBytes() - residentBefore) / double(read);
        peakPerPoint = double(GPXBenchMemory::peakResidentBytes() - residentBefore) / double(read);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["heap_B_per_point"] = heapPerPoint;
    state.counters["rss_B_per_point"] = residentPerPoint;
    state.counters["peak_rss_B_per_point"] = peakPerPoint;
}
BENCHMARK(BM_GPXParser_ReadMillionPoints)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
