// Validating every item of the main menu bar, of the viewer's sort and filter menus and of the viewer's toolbar
// items, as the menus open and the toolbar refreshes, while 10,000 photos of a 100,000-photo library are selected.
#include "app/MainMenu.h"
#include "bench/photos/BenchLibrary.h"
#include "bench/support/BenchSummary.h"
#include "library/AssetCollection.h"
#include "library/AssetCollectionSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "viewer/MainViewerViewController.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Builds a real window with the viewer inside and its menus attached to the shared router, then
// times only the calls that validate one flat list of actions. Setup and the gathering of the
// actions stay outside the loop, so a round costs what validation costs.
void BM_ValidateEveryMenuAndToolbarItem(benchmark::State& state)
{
    const PHPhotoLibraryPtr library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    AssetCollectionSupport::setLibraryForTesting(library);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("Bench.plist")));
    auto* viewer = new MainViewerViewController(nullptr, &defaults);
    QMainWindow window;
    window.setCentralWidget(viewer->view());
    window.setMenuBar(MainMenu::build());
    MainMenu::fillSortMenu(viewer->sortMenu());
    MainMenu::fillFilterMenu(viewer->filterMenu());
    ActionRouter& router = ActionRouter::shared();
    router.attachMenuBar(window.menuBar());
    router.setFallbackWindow(&window);
    window.resize(1200, 800);
    window.show();
    QWidget* grid = viewer->photoGridViewController()->view();
    grid->setFocusPolicy(Qt::StrongFocus);
    // Makes the grid the window's focus widget, the state a window is in after a click among the
    // photos.
    grid->setFocus();

    viewer->showCollection(PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                                    PHAssetCollectionSubtype::SmartAlbumUserLibrary,
                                                                    PHFetchOptions(library))
                               .firstObject());
    // Takes every tenth position: 0, 10, 20 and so on up to 99,990. The library therefore has to
    // hold at least 99,991 photos, and the selection is 10,000 separate positions rather than one
    // block.
    IndexSet selection;
    for (int i = 0; i < 10000; ++i)
        selection.add(i * 10);
    viewer->assetCollection()->setSelectionIndexes(selection);
    // Hands the viewer its photos directly instead of waiting for a later turn of the event loop,
    // so the count checked next is already settled.
    viewer->setSelectedAssets(viewer->assetCollection()->selectedAssets());
    if (!benchsummary::check(state, viewer->selectedAssets() && viewer->selectedAssets()->size() == 10000, "the benchmark library is smaller than expected"))
        return;

    QList<QAction*> items = MainMenu::allItems(window.menuBar());
    items += MainMenu::allItems(viewer->sortMenu());
    items += MainMenu::allItems(viewer->filterMenu());
    // The viewer's toolbar items, as the main window's toolbar makes them.
    QList<QAction*> toolbarItems;
    for (const char* action : {"editKeywords:", "editLocations:", "loadTrackLog:", "renameAssets:"}) {
        // The window is the parent and deletes these actions with itself.
        auto* item = new QAction(QString::fromLatin1(action), &window);
        ActionRouter::setSelector(item, action);
        ActionRouter::setItemKind(item, ActionRouter::ItemKind::ToolbarItem);
        toolbarItems.append(item);
    }
    items += toolbarItems;

    benchsummary::Rounds rounds;
    for (auto _ : state) {
        // Each round starts from a fresh turn of the event loop, as each menu opening does.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        auto timed = rounds.time();
        // as_const keeps the loop from detaching the shared Qt list, which would add a copy to the
        // timed part.
        for (QAction* item : std::as_const(items))
            router.validate(item);
    }
    state.counters["items"] = double(items.size());
    // Every menu was there and validation enabled what 10,000 selected photos allow.
    const auto enabled = std::count_if(items.begin(), items.end(), [](const QAction* item) { return item->isEnabled(); });
    state.counters["enabled"] = double(enabled);
    // The lower bound of 50 items catches a menu that came up empty, which would otherwise pass
    // for a fast run. The front toolbar item is the one for editKeywords:.
    benchsummary::check(state, items.size() >= 50 && enabled > 0 && toolbarItems.front()->isEnabled(),
                        "the menus were not there, or nothing was enabled for the selected photos");
    benchsummary::addTimeRow("Viewer menu validation: every menu and toolbar item, 10,000 photos selected",
                             rounds.spread(), 20e-3);

    // The window owns its central widget and would delete it. Taking the view back first ends that
    // claim before the viewer goes.
    window.takeCentralWidget();
    delete viewer;
    AssetCollectionSupport::setLibraryForTesting(nullptr);
}

} // namespace

BENCHMARK(BM_ValidateEveryMenuAndToolbarItem)->Unit(benchmark::kMillisecond)->MinTime(2.0);
