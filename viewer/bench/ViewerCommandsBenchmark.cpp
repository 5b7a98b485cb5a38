// Star-rating a large selection up one step from the viewer: the command, its library changes, and the change
// details the views work out, until every change has completed. Each run starts from the same ratings (the
// previous run is undone outside the timing).
#include "library/AssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"

#include <QTemporaryDir>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

constexpr int kPhotoCount = 10000;

// Works out the details of the album's photos for every change, as the views do, and counts the changes.
class DetailsObserver : public PHPhotoLibraryChangeObserver {
public:
    explicit DetailsObserver(PHFetchResult<PHAsset> result) : m_result(std::move(result)) { }
    // Atomic, so the benchmark's waiting loop can read it whichever thread delivers the change.
    std::atomic<int> changes{0};

    void photoLibraryDidChange(const PHChange& change) override
    {
        // Details are worked out against the result from before the change, so the newer result
        // must replace it or the next change would be compared with an outdated one. A change
        // without details for these photos leaves the result as it is.
        if (auto details = change.changeDetails(m_result))
            m_result = details->fetchResultAfterChanges();
        // Counted last, so a waiter that sees the new count knows the details are done.
        ++changes;
    }

private:
    PHFetchResult<PHAsset> m_result;
};

// Any failed step returns early and leaves the album null, which the benchmark tests before it
// reports the error text.
struct RatingBench {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    PHPhotoLibraryPtr library;
    PHAssetCollectionPtr album;
    QString error;

    RatingBench()
    {
        const QString path = dir.filePath(QStringLiteral("Ratings.photolibrary"));
        if (!PHPhotoLibrary::create(path, &error) || !PHPhotosPreferences::setCurrentLibrary(path, &error))
            return;
        library = PhotoLibraryManager::photoLibrary();
        PHLibraryBuilder builder(library);
        // The empty string at index 0 lets the index equal the number of stars: photo 13 gives 13
        // % 6 = 1 and gets the one-star keyword, while photo 12 gives 0 and gets none.
        QStringList starKeywords{QString()};
        for (int stars = 1; stars <= 5; ++stars)
            starKeywords.append(builder.addKeyword(PHAssetExtension::starRatingKeywordTitles().value(stars)));
        QStringList photos;
        for (int i = 0; i < kPhotoCount; ++i) {
            PHAssetRecord record;
            record.title = QStringLiteral("Rated %1").arg(i);
            record.originalPath = QStringLiteral("/nonexistent/rated%1.jpg").arg(i);
            // A failed photo ends the loop, and the album then falls short of the count the
            // benchmark checks.
            const PHAssetPtr photo = builder.addAsset(record);
            if (!photo)
                break;
            photos.append(photo->localIdentifier());
            // Every rating from none to five stars.
            if (i % 6 != 0)
                builder.addKeywordsToAsset(photo->localIdentifier(), {starKeywords[i % 6]});
        }
        const QString identifier = builder.addAlbum(QStringLiteral("Ratings"), photos);
        if (!builder.commit(&error))
            return;
        album = PHAssetCollection::fetchAssetCollections({identifier}, PhotoLibraryManager::makeFetchOptions())
                    .firstObject();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("Defaults.plist")));
    }
};

// An empty task list also counts as complete, so this can be true before a command has started
// anything. Callers therefore wait for the observer's change count as well.
bool changesComplete()
{
    for (const auto& task : PhotoLibraryTask::tasks())
        if (!task->isReady())
            return false;
    return true;
}

void BM_IncreaseStarRatingOf10000Photos(benchmark::State& state)
{
    // Static, so the library is built once and serves later calls of the function too.
    static RatingBench bench;
    if (!benchsummary::check(state, bench.album != nullptr, ("no benchmark library: " + bench.error).toStdString()))
        return;
    MainWindow window;
    auto viewer = std::make_unique<MainViewerViewController>(nullptr, bench.defaults.get());
    window.setCentralWidget(viewer->view());
    viewer->showCollection(bench.album);
    AssetCollection& shown = *viewer->assetCollection();
    // Five-star photos are selected as well. With 10,000 photos, 1,666 have five stars and the
    // other 8,334 go up.
    shown.setSelectionIndexes(IndexSet::range(0, shown.count()));
    viewer->setSelectedAssets(shown.selectedAssets());
    if (!benchsummary::check(state, shown.count() == kPhotoCount, "the album does not hold every photo"))
        return;
    auto observer = std::make_shared<DetailsObserver>(PHAsset::fetchAssets(*bench.album, PhotoLibraryManager::makeFetchOptions()));
    bench.library->registerChangeObserver(observer);
    UndoManager* undoManager = window.undoManager();

    // Photos with 0 to 4 stars go up: five groups, one library change each.
    constexpr int kChanges = 5;
    bool ok = true;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        // The observer's count runs on across rounds, so each wait is measured from the value just
        // before its command.
        const int before = observer->changes;
        {
            auto timed = rounds.time();
            viewer->performAction("increaseStarRating:", nullptr);
            // The wait stands before the && so that it runs even when an earlier round failed. It
            // gives up after 60,000 ms, which makes ok false.
            ok = pumpUntil([&] { return changesComplete() && observer->changes >= before + kChanges; }, 60000) && ok;
        }
        state.PauseTiming();
        ok = ok && undoManager->undoActionName() == QStringLiteral("Increase Star Rating");
        const int afterChange = observer->changes;
        // Undoing is expected to take as many library changes as the command did, and the wait
        // makes sure the old ratings are back before the next round.
        undoManager->undo();
        ok = pumpUntil([&] { return changesComplete() && observer->changes >= afterChange + kChanges; }, 60000) && ok;
        pumpEvents();
        // Undoing leaves a redo step behind. Clearing it starts the next round with an empty undo
        // history.
        undoManager->removeAllActions();
        state.ResumeTiming();
    }
    benchsummary::check(state, ok, "a change did not complete, or the undo step was not named");
    state.counters["photos"] = kPhotoCount;
    benchsummary::addTimeRow("Increase the star rating of 10,000 photos, one undo step, until the change details are in",
                             rounds.spread(), 1.0);
    bench.library->unregisterChangeObserver(observer.get());
    // The viewer is declared after the window and is destroyed before it, so the window gives up
    // the view here.
    window.takeCentralWidget();
}
// The count of rounds is fixed at nine, and wall-clock time is used because the work includes
// waiting.
BENCHMARK(BM_IncreaseStarRatingOf10000Photos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

} // namespace
