#include "library/CollectionAssetCollection.h"
#include "library/bench/CollectionBenchLibrary.h"

#include "platform/photos/PHAsset.h"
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

// A figure at both library sizes, timed by benchsummary::interleave with the 100,000's work as "ours" and the
// million's as the peer's: their rounds alternate, so both meet the same load, and the peer's ratio is the growth.
// The row gives the million's time against the goal, the 100,000's, and how much it grew.
void addGrowthRow(const std::string& figure, const benchsummary::Paired& times, double goalSeconds, bool checked)
{
    const benchsummary::Spread& million = times.peer;
    benchsummary::Row row{figure + " on 1,000,000 photos",
                          benchsummary::formatSpread(million, 1e3, "ms"),
                          "≤ " + std::to_string(int(goalSeconds * 1e3 + 0.5)) + " ms",
                          "the same on 100,000 photos: " + benchsummary::formatSpread(times.ours, 1e3, "ms"),
                          "growth 1,000,000 / 100,000: " + benchsummary::formatRatio(times.ratio),
                          checked && million.median <= goalSeconds};
    row.ratioRounds = times.ratio.count;
    if (million.count < 3)
        row.error = "only " + std::to_string(million.count) + " round(s) timed, too few for a median";
    benchsummary::addRow(row);
}

// How many photos of the library pass the filter, counted by a fetch that does not go through the shared
// date-ordered list (the library in the order photos were added).
int expectedCount(const CollectionBenchLibrary& bench, const CollectionFilterOptions& options)
{
    PHFetchOptions fetch(bench.library);
    fetch.setInternalPredicate(options.fetchPredicate());
    fetch.setSortDescriptors({{QStringLiteral("addedDate"), true}});
    return PHAsset::fetchAssets(fetch).count();
}

// Building the whole library's collection under each filter, as the viewer does when it shows the library
// filtered: the fetch and the first 200 photos' objects, on 1,000,000 photos and on 100,000 in alternate rounds.
// Each filter's photos are checked against a count made without the shared list. One summary row for the slowest
// filter at a million.
void BM_FilteredLibraryCollections(benchmark::State& state)
{
    CollectionBenchLibrary& million = CollectionBenchLibrary::ofSize(CollectionBenchLibrary::kMillion);
    CollectionBenchLibrary& small = CollectionBenchLibrary::ofSize(CollectionBenchLibrary::kPhotos);
    for (CollectionBenchLibrary* bench : {&million, &small}) {
        bench->use();
        if (!benchsummary::check(state, CollectionAssetCollection(bench->libraryCollection(), {}).count() == bench->photoCount,
                                 "a benchmark library does not hold the photos it should"))
            return;
    }
    const auto millionLibrary = million.libraryCollection();
    const auto smallLibrary = small.libraryCollection();
    std::string slowestName, wrong;
    benchsummary::Paired slowest;
    for (auto _ : state) {
        for (const NamedFilter& filter : filters()) {
            int shownMillion = 0, shownSmall = 0;
            const auto shownIn = [&](CollectionBenchLibrary& bench, const PHAssetCollectionPtr& library, int& shown) {
                return [&bench, library, &shown, &filter] {
                    bench.use();
                    CollectionAssetCollection filtered(library, filter.options);
                    shown = filtered.count();
                    for (int i = 0; i < std::min(shown, 200); ++i)
                        benchmark::DoNotOptimize(filtered.asset(i).get());
                };
            };
            const benchsummary::Paired times = benchsummary::interleave(
                6, shownIn(small, smallLibrary, shownSmall), shownIn(million, millionLibrary, shownMillion));
            if (shownMillion != expectedCount(million, filter.options) || shownSmall != expectedCount(small, filter.options))
                wrong = filter.name;
            state.counters[std::string(filter.name) + " ms"] = times.peer.median * 1e3;
            state.counters[std::string(filter.name) + " 100k ms"] = times.ours.median * 1e3;
            if (times.peer.median > slowest.peer.median) {
                slowest = times;
                slowestName = filter.name;
            }
        }
    }
    small.use();
    benchsummary::check(state, wrong.empty(),
                        "the filter \"" + wrong + "\" showed other photos than a fetch without the shared list");
    addGrowthRow("Filtered library collection, the slowest of 9 filters (" + slowestName + ")", slowest, 0.200,
                 wrong.empty());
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

// The live collections of one library for the change benchmark: the whole library with 1,000 photos selected, and
// the photos with "Beach".
struct LiveCollections {
    CollectionBenchLibrary& bench;
    std::unique_ptr<CollectionAssetCollection> library;
    std::unique_ptr<CollectionAssetCollection> beach;
    std::unique_ptr<AppliedWatch> watch;
    int n = 0;
    std::vector<double> endToEnd, mainThread;

    explicit LiveCollections(CollectionBenchLibrary& bench) : bench(bench)
    {
        bench.use();
        library = std::make_unique<CollectionAssetCollection>(bench.libraryCollection(), CollectionFilterOptions{});
        CollectionFilterOptions beachOptions;
        beachOptions.filterKeywordTitles = QStringList{QStringLiteral("Beach")};
        beach = std::make_unique<CollectionAssetCollection>(bench.libraryCollection(), beachOptions);
        QThreadPool::globalInstance()->waitForDone(); // both are registered with the library
        n = library->count();
        IndexSet selection;
        for (int i = 0; i < 1000; ++i)
            selection.add(int(qint64(i) * n / 1000));
        library->setSelectionIndexes(selection);
        watch = std::make_unique<AppliedWatch>(std::vector<AssetCollection*>{library.get(), beach.get()});
    }

    void change(const std::vector<PHAssetPtr>& photos, bool favorite)
    {
        bench.library->performChanges(
            [photos, favorite] {
                for (const PHAssetPtr& photo : photos)
                    PHAssetChangeRequest::changeRequest(*photo)->setFavorite(favorite);
            },
            {});
    }

    // One round: 100 shown photos that are no favourites become favourites (timed), then go back (untimed).
    // False when a collection did not apply a change or the selection was lost.
    bool round(int number)
    {
        bench.use();
        std::vector<PHAssetPtr> photos;
        for (int i = int((qint64(number) * 7919) % (n - 1000)); int(photos.size()) < 100; ++i)
            if (const PHAssetPtr photo = library->asset(i); !photo->isFavorite())
                photos.push_back(photo);
        MainThreadTime::start();
        QElapsedTimer timer;
        timer.start();
        change(photos, true);
        bool ok = watch->wait();
        endToEnd.push_back(double(timer.nsecsElapsed()) / 1e9);
        mainThread.push_back(MainThreadTime::stop());
        ok = ok && library->selectionIndexes() && library->selectionIndexes()->count() == 1000;
        // The change reached the photos: each of them is a favourite in the list now.
        for (const PHAssetPtr& photo : photos) {
            const int at = library->fetchResult().indexOf(*photo);
            ok = ok && at != PHNotFound && library->asset(at)->isFavorite();
        }
        change(photos, false);
        return watch->wait() && ok;
    }
};

// One library change that marks 100 neighbouring shown photos as favourites (as when they are selected in the grid
// and marked), from performChanges until every live collection (the whole library with 1,000 photos selected, and
// the photos with "Beach") has applied it on the main thread, on 1,000,000 photos and on 100,000 in alternate
// rounds. The main thread's part is the time it spent delivering the change's work (the collections' main-queue
// steps). Each round's photos are different and start as no favourites; the round ends by setting them back
// (untimed), so the data never drifts.
void BM_ChangeTouching100ShownPhotosEndToEnd(benchmark::State& state)
{
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Authorized);
    {
        LiveCollections small(CollectionBenchLibrary::ofSize(CollectionBenchLibrary::kPhotos));
        LiveCollections million(CollectionBenchLibrary::ofSize(CollectionBenchLibrary::kMillion));
        bool failed = small.n != CollectionBenchLibrary::kPhotos || million.n != CollectionBenchLibrary::kMillion;
        for (auto _ : state) {
            for (int round = 0; round < 15 && !failed; ++round) {
                LiveCollections& first = round % 2 ? million : small;
                LiveCollections& second = round % 2 ? small : million;
                failed = !first.round(round) || !second.round(round);
            }
            benchsummary::check(state, !failed,
                                "a library was not the size asked for, a collection did not apply the change, or lost "
                                "its selection");
        }
        const auto paired = [](const std::vector<double>& ours, const std::vector<double>& peer) {
            std::vector<double> ratios;
            for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
                ratios.push_back(ours[i] > 0 ? peer[i] / ours[i] : 0);
            return benchsummary::Paired{benchsummary::spread(ours), benchsummary::spread(peer),
                                        benchsummary::spread(ratios)};
        };
        const benchsummary::Paired total = paired(small.endToEnd, million.endToEnd);
        const benchsummary::Paired main = paired(small.mainThread, million.mainThread);
        state.counters["end_to_end_ms"] = total.peer.median * 1e3;
        state.counters["end_to_end_100k_ms"] = total.ours.median * 1e3;
        state.counters["main_thread_ms"] = main.peer.median * 1e3;
        addGrowthRow("A change marking 100 shown photos, from performChanges until both live collections applied it",
                     total, 0.030, !failed);
        addGrowthRow("The same change: the main thread's part", main, 0.005, !failed);
    }
    CollectionBenchLibrary::shared();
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
