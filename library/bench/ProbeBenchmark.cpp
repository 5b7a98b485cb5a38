/*
 * Times three read paths over one shared benchmark library: turning a whole fetch into photo
 * objects, reading the keywords of 1000 photos one at a time, and counting the photos under each
 * keyword. Each function obtains the shared library ahead of its timing loop, so the cost of that
 * call stays out of the result.
 */
#include "library/bench/CollectionBenchLibrary.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHKeyword.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MaterialiseAll(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    for (auto _ : state) {
        auto result = PHAsset::fetchAssets(PHFetchOptions(bench.library));
        auto all = result.allObjects();
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_MaterialiseAll)->Unit(benchmark::kMillisecond);

void BM_KeywordsFor1000(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    // Fetched once, ahead of the loop, so that only the keyword lookups are timed. The library
    // must hold at least 1000 photos, as positions 0 to 999 are read.
    auto result = PHAsset::fetchAssets(PHFetchOptions(bench.library));
    for (auto _ : state) {
        int n = 0;
        for (int i = 0; i < 1000; ++i) {
            auto k = PHKeyword::fetchKeywordsForAsset(*result.objectAt(i), PHFetchOptions(bench.library));
            for (const auto& kw : k)
                n += kw->title()->size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_KeywordsFor1000)->Unit(benchmark::kMillisecond);

void BM_AssetsPerKeyword(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    for (auto _ : state) {
        auto keywords = PHKeyword::fetchKeywords(PHFetchOptions(bench.library));
        long n = 0;
        for (const auto& kw : keywords) {
            auto r = PHAsset::fetchAssetsForKeywords({kw}, PHFetchOptions(bench.library));
            n += r.count();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_AssetsPerKeyword)->Unit(benchmark::kMillisecond);

} // namespace
