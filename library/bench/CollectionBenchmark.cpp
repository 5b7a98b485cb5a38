#include "library/CollectionAssetCollection.h"
#include "library/bench/CollectionBenchLibrary.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHKeyword.h"

#include "bench/support/BenchSummary.h"
#include "library/bench/MainThreadTime.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using benchsummary::Spread;

struct NamedFilter {
    const char* name;
    CollectionFilterOptions options;
};

// One filter of each kind the viewer offers, each alone on the whole library, and one combination.
std::vector<NamedFilter> filters()
{
    std::vector<NamedFilter> list;
    const auto add = [&](const char* name, auto set) {
        CollectionFilterOptions options;
        set(options);
        list.push_back({name, options});
    };
    add("favourites", [](auto& o) { o.isFavorite = true; });
    add("edited", [](auto& o) { o.isEdited = true; });
    add("located", [](auto& o) { o.isGeocoded = true; });
    add("images", [](auto& o) { o.mediaTypes = {PHAssetMediaType::Image}; });
    add("at least 3 stars", [](auto& o) { o.starRating = 3; });
    add("below 3 stars", [](auto& o) {
        o.starRating = 3;
        o.starRatingIsMinimum = false;
    });
    add("with Beach", [](auto& o) { o.filterKeywordTitles = QStringList{QStringLiteral("Beach")}; });
    add("without Family", [](auto& o) { o.excludeKeywordTitles = QStringList{QStringLiteral("Family")}; });
    add("favourites with Beach, without Family", [](auto& o) {
        o.isFavorite = true;
        o.filterKeywordTitles = QStringList{QStringLiteral("Beach")};
        o.excludeKeywordTitles = QStringList{QStringLiteral("Family")};
    });
    return list;
}

// Building the whole library's collection under each filter, as the viewer does when it shows the library
// filtered: the fetch and the first 200 photos' objects. One summary row for the slowest filter.
void BM_FilteredLibraryCollections(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    const auto collection = bench.libraryCollection();
    std::string slowestName;
    Spread slowest;
    if (!benchsummary::check(state, CollectionAssetCollection(collection, CollectionFilterOptions{}).count()
                                        == CollectionBenchLibrary::kPhotos,
                             "the library does not hold 100,000 photos"))
        return;
    bool eachShowedSome = true;
    for (auto _ : state) {
        for (const NamedFilter& filter : filters()) {
            int shown = 0;
            const Spread time = benchsummary::repeat(5, [&] {
                CollectionAssetCollection filtered(collection, filter.options);
                shown = filtered.count();
                for (int i = 0; i < std::min(shown, 200); ++i)
                    benchmark::DoNotOptimize(filtered.asset(i).get());
            });
            state.counters[std::string(filter.name) + " ms"] = time.median * 1e3;
            state.counters[std::string(filter.name) + " shown"] = shown;
            // The generator makes no edited photo; every other filter keeps some photos and never more than all.
            const bool none = std::string(filter.name) == "edited";
            eachShowedSome = eachShowedSome && (none ? shown == 0 : shown > 0) && shown <= CollectionBenchLibrary::kPhotos;
            if (time.median > slowest.median) {
                slowest = time;
                slowestName = filter.name;
            }
        }
    }
    // Every filter kept some of the library's photos, none more than it holds.
    benchsummary::check(state, eachShowedSome, "a filter showed no photo (or, for edited photos, some), or more than the "
                                               "library holds");
    benchsummary::addTimeRow("Filtered library collection on 100,000 photos, the slowest of 9 filters (" + slowestName + ")",
                             slowest, 0.100);
}
BENCHMARK(BM_FilteredLibraryCollections)->Iterations(1)->Unit(benchmark::kMillisecond);

// Tells when every watched collection has applied a change.
class AppliedWatch : public QObject, public AssetCollectionObserver {
public:
    explicit AppliedWatch(std::vector<AssetCollection*> collections) : m_collections(std::move(collections))
    {
        for (AssetCollection* collection : m_collections)
            collection->assetCollectionObservers().addObject(this);
    }
    void assetCollectionDidChange(AssetCollection*, const PHFetchResultChangeDetails<PHAsset>*) override
    {
        if (++m_applied == int(m_collections.size()))
            m_loop.quit();
    }
    // Runs the main thread until every collection applied one change; false after ten seconds without.
    bool wait()
    {
        if (m_applied < int(m_collections.size())) {
            QTimer::singleShot(10000, &m_loop, [this] { m_loop.exit(1); });
            if (m_loop.exec() != 0)
                return false;
        }
        m_applied = 0;
        return true;
    }

private:
    std::vector<AssetCollection*> m_collections;
    int m_applied = 0;
    QEventLoop m_loop;
};

// One library change that marks 100 neighbouring shown photos as favourites (as when they are selected in the grid
// and marked), from performChanges until every live collection (the whole library with 1,000 photos selected, and
// the photos with "Beach") has applied it on the main thread. The main thread's part is the time it spent
// delivering the change's work (the collections' main-queue steps). Each round's photos are different and start
// as no favourites; the round ends by setting them back (untimed), so the data never drifts.
void BM_ChangeTouching100ShownPhotosEndToEnd(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Authorized);
    {
        CollectionAssetCollection library(bench.libraryCollection(), {});
        CollectionFilterOptions beachOptions;
        beachOptions.filterKeywordTitles = QStringList{QStringLiteral("Beach")};
        CollectionAssetCollection beach(bench.libraryCollection(), beachOptions);
        QThreadPool::globalInstance()->waitForDone(); // both are registered with the library
        const int n = library.count();
        IndexSet selection;
        for (int i = 0; i < 1000; ++i)
            selection.add(int(qint64(i) * n / 1000));
        library.setSelectionIndexes(selection);
        AppliedWatch watch({&library, &beach});

        auto change = [&](const std::vector<PHAssetPtr>& photos, bool favorite) {
            bench.library->performChanges(
                [photos, favorite] {
                    for (const PHAssetPtr& photo : photos)
                        PHAssetChangeRequest::changeRequest(*photo)->setFavorite(favorite);
                },
                {});
        };
        std::vector<double> endToEnd, mainThread;
        bool failed = false;
        for (auto _ : state) {
            for (int round = 0; round < 15 && !failed; ++round) {
                std::vector<PHAssetPtr> photos;
                for (int i = int((qint64(round) * 7919) % (n - 1000)); int(photos.size()) < 100; ++i)
                    if (const PHAssetPtr photo = library.asset(i); !photo->isFavorite())
                        photos.push_back(photo);
                MainThreadTime::start();
                QElapsedTimer timer;
                timer.start();
                change(photos, true);
                failed = !watch.wait();
                endToEnd.push_back(double(timer.nsecsElapsed()) / 1e9);
                mainThread.push_back(MainThreadTime::stop());
                if (!library.selectionIndexes() || library.selectionIndexes()->count() != 1000)
                    failed = true;
                change(photos, false);
                failed = !watch.wait() || failed;
            }
            benchsummary::check(state, !failed, "a collection did not apply the change, or lost its selection");
        }
        const Spread total = benchsummary::spread(endToEnd);
        const Spread main = benchsummary::spread(mainThread);
        state.counters["end_to_end_ms"] = total.median * 1e3;
        state.counters["end_to_end_min_ms"] = total.min * 1e3;
        state.counters["end_to_end_max_ms"] = total.max * 1e3;
        state.counters["main_thread_ms"] = main.median * 1e3;
        benchsummary::addTimeRow("A change marking 100 shown photos of 100,000, from performChanges until both live "
                                 "collections applied it",
                                 total, 0.030);
        benchsummary::addTimeRow("The same change: the main thread's part", main, 0.005);
    }
    PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt);
}
BENCHMARK(BM_ChangeTouching100ShownPhotosEndToEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

// Selecting every photo of the library and reading each selected photo's keyword titles in one read, as the views
// read them.
void BM_SelectAllAndReadKeywordTitles(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    qint64 characters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CollectionAssetCollection collection(bench.libraryCollection(), {});
        state.ResumeTiming();
        collection.setSelectionIndexes(IndexSet::range(0, collection.count()));
        characters = 0;
        for (const QStringList& titles : collection.selectedKeywordTitles())
            for (const QString& title : titles)
                characters += title.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_SelectAllAndReadKeywordTitles)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same, one photo at a time as the photo additions read them (for comparison). The counters split the time:
// the selected photos, then their titles.
void BM_SelectAllAndReadKeywordTitlesPerPhoto(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    double photosMs = 0, titlesMs = 0;
    qint64 characters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CollectionAssetCollection collection(bench.libraryCollection(), {});
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        collection.setSelectionIndexes(IndexSet::range(0, collection.count()));
        const std::vector<PHAssetPtr> selected = collection.selectedAssets();
        photosMs = double(timer.nsecsElapsed()) / 1e6;
        const PHFetchOptions options(bench.library);
        characters = 0;
        for (const PHAssetPtr& photo : selected)
            for (const auto& keyword : PHKeyword::fetchKeywordsForAsset(*photo, options))
                characters += keyword->title().value_or(QString()).size();
        titlesMs = double(timer.nsecsElapsed()) / 1e6 - photosMs;
        benchmark::DoNotOptimize(characters);
    }
    state.counters["selectedPhotosMs"] = photosMs;
    state.counters["keywordTitlesMs"] = titlesMs;
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_SelectAllAndReadKeywordTitlesPerPhoto)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
