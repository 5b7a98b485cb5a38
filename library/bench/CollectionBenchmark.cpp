#include "library/CollectionAssetCollection.h"
#include "library/bench/CollectionBenchLibrary.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHKeyword.h"

#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>

namespace {

CollectionFilterOptions filterFor(int variant)
{
    CollectionFilterOptions options;
    switch (variant) {
    case 0: // favourites with a keyword
        options.isFavorite = true;
        options.filterKeywordTitles = QStringList{QStringLiteral("Beach")};
        break;
    case 1: // a minimum rating
        options.starRating = 3;
        break;
    default: // located photos without a keyword, images only
        options.isGeocoded = true;
        options.excludeKeywordTitles = QStringList{QStringLiteral("Family")};
        options.mediaTypes = {PHAssetMediaType::Image};
    }
    return options;
}

// Building the whole library's collection under a filter, as the viewer does when it shows the library.
void BM_BuildFilteredLibraryCollection(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    const auto collection = bench.libraryCollection();
    const CollectionFilterOptions options = filterFor(int(state.range(0)));
    int shown = 0;
    for (auto _ : state) {
        CollectionAssetCollection filtered(collection, options);
        shown = filtered.count();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
}
BENCHMARK(BM_BuildFilteredLibraryCollection)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Hears each change on the library's thread, has the collection prepare it there (as its own observer does), and
// hands it over.
class ChangeCatcher : public PHPhotoLibraryChangeObserver {
public:
    explicit ChangeCatcher(AssetCollection* collection) : m_collection(collection) { }
    void photoLibraryDidChange(const PHChange& change) override
    {
        m_collection->prepareLibraryChange(change);
        std::lock_guard lock(m_mutex);
        m_change = change;
        m_arrived = true;
    }
    PHChange take()
    {
        while (!m_arrived.load())
            QThread::usleep(100);
        std::lock_guard lock(m_mutex);
        m_arrived = false;
        return *m_change;
    }

private:
    AssetCollection* m_collection;
    std::mutex m_mutex;
    std::optional<PHChange> m_change;
    std::atomic<bool> m_arrived{false};
};

// One library change that touches 100 shown photos (the favourite flag of 100 neighbours, as when they are
// selected in the grid and marked), applied on the main thread with the selection kept: the time from the change's
// arrival on the main queue to the observers being told.
void BM_ApplyChangeTouching100ShownPhotos(benchmark::State& state)
{
    auto& bench = CollectionBenchLibrary::shared();
    // Not registered with the library: the benchmark hands each change over itself.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Limited);
    CollectionAssetCollection collection(bench.libraryCollection(), {});
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Authorized);
    const int n = collection.count();
    const int selected = int(state.range(0));
    IndexSet selection;
    for (int i = 0; i < selected; ++i)
        selection.add(int(qint64(i) * n / selected));
    collection.setSelectionIndexes(selection);
    auto catcher = std::make_shared<ChangeCatcher>(&collection);
    bench.library->registerChangeObserver(catcher);

    bool favorite = true;
    int round = 0;
    for (auto _ : state) {
        std::vector<PHAssetPtr> touched;
        const int first = int((qint64(++round) * 7919) % (n - 100));
        for (int i = 0; i < 100; ++i)
            touched.push_back(collection.asset(first + i));
        bench.library->performChangesAndWait([&] {
            for (const PHAssetPtr& photo : touched)
                PHAssetChangeRequest::changeRequest(*photo)->setFavorite(favorite);
        });
        favorite = !favorite;
        const PHChange change = catcher->take();
        QElapsedTimer timer;
        timer.start();
        collection.applyLibraryChange(change);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!collection.selectionIndexes() || collection.selectionIndexes()->count() != selected) {
            state.SkipWithError("the selection was not kept");
            break;
        }
    }
    bench.library->unregisterChangeObserver(catcher.get());
    PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt);
    state.counters["selected"] = selected;
}
BENCHMARK(BM_ApplyChangeTouching100ShownPhotos)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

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
