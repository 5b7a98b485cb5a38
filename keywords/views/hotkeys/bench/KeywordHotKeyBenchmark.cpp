// A keyword hot key pressed in the main window with 1,000 photos selected: the key through the window's key-down
// chain, the viewer's decision, the library change as one undo step, until the change has completed. Checked after
// every round: every photo carries the keyword, and one undo takes it off all of them again.
#include "keywords/views/hotkeys/KeywordHotKeyController.h"

#include "bench/support/BenchSummary.h"
#include "library/AssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "platform/core/UndoManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/testing/EventPump.h"
#include "viewer/MainViewerViewController.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Number of photos in the album. The selection and the checks after every round are measured
// against it.
constexpr int kPhotoCount = 1000;

// Builds one library in a temporary folder for all rounds. A step that fails leaves the
// constructor early with album and keyword still null, and that is what the benchmark tests before
// it starts. The folder is declared first, so it is destroyed after the defaults whose file lies
// in it.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    PHAssetCollectionPtr album;
    PHKeywordPtr keyword;
    QString error;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("HotKeys.photolibrary"));
        // The builder below works on the current library, so the new one has to be created and
        // made current before it. The second call runs only if the first succeeded.
        if (!PHPhotoLibrary::create(path, &error) || !PHPhotosPreferences::setCurrentLibrary(path, &error))
            return;
        PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
        const QString keywordId = builder.addKeyword(QStringLiteral("Hot"), QStringLiteral("h"));
        QStringList photos;
        for (int i = 0; i < kPhotoCount; ++i) {
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/hot%1.jpg").arg(i);
            const PHAssetPtr photo = builder.addAsset(record);
            if (!photo)
                return;
            photos.append(photo->localIdentifier());
        }
        // The identifiers exist before the commit, so photos, keyword and album all go into the
        // library in a single commit.
        const QString albumId = builder.addAlbum(QStringLiteral("Hot keys"), photos);
        if (!builder.commit(&error))
            return;
        // Album and keyword are fetched only once the commit has succeeded.
        album = PHAssetCollection::fetchAssetCollections({albumId}, PhotoLibraryManager::makeFetchOptions()).firstObject();
        keyword = PHKeyword::fetchKeywordsWithLocalIdentifiers({keywordId}, PhotoLibraryManager::makeFetchOptions())
                      .firstObject();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("Defaults.plist")));
    }
};

// True when no task is still running, which includes an empty task list. It therefore says
// something about a change only if asked after the change was started.
bool changesComplete()
{
    for (const auto& task : PhotoLibraryTask::tasks())
        if (!task->isReady())
            return false;
    return true;
}

// Asks the library again on each call instead of looking at photo objects held since before the
// change.
int carrying(const PHKeywordPtr& keyword)
{
    return PHAsset::fetchAssetsForKeywords({keyword}, PhotoLibraryManager::makeFetchOptions()).count();
}

void BM_HotKeyOn1000Photos(benchmark::State& state)
{
    // Static, so the library is built once, outside the timed part, even if the benchmark function
    // is entered again.
    static Fixture fixture;
    if (!benchsummary::check(state, fixture.album && fixture.keyword, ("no benchmark library: " + fixture.error).toStdString()))
        return;
    MainWindow window;
    auto viewer = std::make_unique<MainViewerViewController>(nullptr, fixture.defaults.get());
    window.setCentralWidget(viewer->view());
    viewer->showCollection(fixture.album);
    AssetCollection& shown = *viewer->assetCollection();
    // The viewer is given the photos this selection yields, so the selection has to be set first.
    shown.setSelectionIndexes(IndexSet::range(0, shown.count()));
    viewer->setSelectedAssets(shown.selectedAssets());
    // The controller's callback keeps this bare pointer. The controller is declared after the
    // viewer and so is destroyed before it.
    MainViewerViewController* target = viewer.get();
    KeywordHotKeyController controller(
        [target](const PHKeywordPtr& keyword) { return target->applyKeyword(keyword->title()); });
    window.addKeyDownHandler(&controller);
    // The controller's table may not be there yet when its constructor returns, so events are
    // pumped until it holds an entry. A key sent earlier would find no keyword.
    if (!benchsummary::check(state, shown.count() == kPhotoCount && pumpUntil([&] {
            return controller.keywords() && !controller.keywords()->isEmpty();
        }), "the album or the shortcut table is not there"))
        return;
    UndoManager* undoManager = window.undoManager();
    bool ok = true;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        {
            auto timed = rounds.time();
            // A new event each round, because the accepted flag read below stays with the event
            // object. The text "h" is the shortcut the fixture gave its keyword.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
            QApplication::sendEvent(&window, &press);
            // The earlier result is tested last. Put first, one failed round would make the later
            // ones skip the wait and be timed without their change.
            ok = press.isAccepted() && pumpUntil([] { return changesComplete(); }, 60000) && ok;
        }
        state.PauseTiming();
        // Once a round has failed the fetch is skipped, but the undo below still runs to take the
        // keyword off again.
        ok = ok && carrying(fixture.keyword) == kPhotoCount && undoManager->undoActionName() == QStringLiteral("Add Keyword");
        pumpEvents();
        undoManager->undo();
        ok = pumpUntil([&] { return changesComplete() && carrying(fixture.keyword) == 0; }, 60000) && ok;
        pumpEvents();
        // The next round starts with no action left over from this one.
        undoManager->removeAllActions();
        state.ResumeTiming();
    }
    // The window outlives the controller, which is destroyed first, so it must not keep a pointer
    // to it.
    window.removeKeyDownHandler(&controller);
    // Takes the view back out of the window before the viewer that supplied it is destroyed.
    window.takeCentralWidget();
    // A failed round returns here, so no time is reported for work that was not done.
    if (!benchsummary::check(state, ok, "the key did not add the keyword to every photo as one undo step"))
        return;
    benchsummary::addTimeRow("Keyword hot key on 1,000 selected photos, one undo step, until the change completed",
                             rounds.spread(), 200e-3);
}
// Real time is measured because a round mostly waits for the change to complete, which processor
// time would not show in full.
BENCHMARK(BM_HotKeyOn1000Photos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

} // namespace
