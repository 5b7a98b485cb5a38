// Showing a large collection with its remembered state, and memory across many collection switches.
#include "bench/photos/BenchLibrary.h"

#include "library/AssetCollection.h"
#include "library/AssetCollectionSupport.h"
#include "library/FetchedAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "viewer/MainViewerViewController.h"

#include <QApplication>
#include <QTemporaryDir>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

struct ViewerBench {
    PHPhotoLibraryPtr library;
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    PHAssetCollectionPtr wholeLibrary;
    std::vector<PHAssetCollectionPtr> albums;

    ViewerBench()
    {
        library = PHPhotoLibrary::open(BenchLibrary::shared().path);
        AssetCollectionSupport::setLibraryForTesting(library);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("Bench.plist")));
        const PHFetchOptions options(library);
        wholeLibrary = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                                PHAssetCollectionSubtype::SmartAlbumUserLibrary, options)
                           .firstObject();
        setPersistentIdentifier(*wholeLibrary, QStringLiteral("Library"));
        for (const auto& album :
             PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, options))
            albums.push_back(album);
    }
};

ViewerBench& bench()
{
    static ViewerBench shared;
    return shared;
}

// Runs what a collection switch left for the event loop: the grid handing the selection to the viewer, the views
// scrolling to it, and painting.
void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

// 100,000 photos, 10,000 of them remembered as selected, a remembered filter and the list presentation, in a shown
// window. Timed: from the switch to the collection until the window has painted it with the selection restored.
// Argument: the step between selected positions from the 20,000th photo on (1: one block, as a shift-click
// selects; 8: spread over the rest of the list).
void BM_ShowLargeCollectionWithRememberedState(benchmark::State& state)
{
    const int step = int(state.range(0));
    ViewerBench& b = bench();
    MainViewerViewController viewer(nullptr, b.defaults.get());
    QWidget* window = viewer.view();
    window->resize(1200, 800);
    window->show();
    viewer.showCollection(b.wholeLibrary);
    if (!benchsummary::check(state, viewer.assetCollection()->count() >= 100000, "the benchmark library is smaller than expected"))
        return;
    auto* fetched = dynamic_cast<FetchedAssetCollection*>(viewer.assetCollection().get());
    fetched->filterOptions().mediaTypes = {PHAssetMediaType::Image};
    fetched->reload();
    IndexSet selection;
    for (int i = 0; i < 10000; ++i)
        selection.add(20000 + i * step);
    fetched->setSelectionIndexes(selection);
    viewer.showPresentation(1);
    viewer.showCollection(nullptr); // remembers the library's state
    settle();

    benchsummary::Rounds rounds;
    for (auto _ : state) {
        {
            auto timed = rounds.time();
            viewer.showCollection(b.wholeLibrary);
            settle();
        }
        state.PauseTiming();
        benchsummary::check(state, viewer.assetCollection()->selectionIndexes().value_or(IndexSet()).count() == 10000 &&
            viewer.selectedAssets().value_or(AssetList()).size() == 10000 && viewer.shownPresentation() == 1, "the remembered state did not come back");
        viewer.showCollection(nullptr);
        settle();
        state.ResumeTiming();
    }
    benchsummary::addTimeRow(step == 1 ? "Viewer: 100,000 photos shown with 10,000 selected in one block restored"
                                       : "Viewer: 100,000 photos shown with 10,000 spread selected restored",
                             rounds.spread(), 200e-3);
}
BENCHMARK(BM_ShowLargeCollectionWithRememberedState)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks;
}

// Two albums shown alternately: after the quit-time trim, the heap holds no more than after the first round.
void BM_SwitchBetweenTwoAlbumsHundredTimes(benchmark::State& state)
{
    ViewerBench& b = bench();
    if (!benchsummary::check(state, b.albums.size() >= 2, "the benchmark library has too few albums"))
        return;
    MainViewerViewController viewer(nullptr, b.defaults.get());
    viewer.view();
    const auto round = [&] {
        for (int i = 0; i < 100; ++i)
            viewer.showCollection(b.albums[size_t(i % 2)]);
        viewer.saveCollectionState();
        viewer.writeCollectionStates();
    };
    round();
    malloc_trim(0);
    const size_t baseline = heapInUse();
    double growth = 0;
    for (auto _ : state) {
        round();
        state.PauseTiming();
        malloc_trim(0);
        growth = std::max(growth, double(heapInUse()) - double(baseline));
        state.ResumeTiming();
    }
    state.counters["heapGrowthKB"] = growth / 1024;
    state.counters["knownCollections"] = double(viewer.collectionStates().knownCollectionIdentifiers.size());
}
BENCHMARK(BM_SwitchBetweenTwoAlbumsHundredTimes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
