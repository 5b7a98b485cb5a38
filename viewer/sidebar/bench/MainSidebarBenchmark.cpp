// The sidebar over a large album tree: 2,000 albums in 100 folders nested four deep (25 top-level folders, each
// holding a chain of three more), 20 albums per folder.

#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHCollectionListChangeRequest.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"
#include "viewer/sidebar/MainSidebarModel.h"
#include "viewer/sidebar/MainSidebarOutlineView.h"
#include "viewer/sidebar/MainSidebarTree.h"
#include "viewer/sidebar/MainSidebarViewController.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kTopLevelFolders = 25;
constexpr int kDepth = 4;
constexpr int kAlbumsPerFolder = 20;

struct BenchTree {
    QTemporaryDir dir;
    QStringList folders;       // every folder, top-level ones first in each chain
    QStringList deepestAlbums; // the albums of the deepest folder of the first chain
    BenchTree()
    {
        const QString path = dir.filePath(QStringLiteral("Bench.photolibrary"));
        QString error;
        auto library = PHPhotoLibrary::create(path, &error);
        PHPhotosPreferences::setCurrentLibrary(path, &error);
        PHLibraryBuilder builder(library);
        for (int top = 0; top < kTopLevelFolders; ++top) {
            QString parent;
            for (int level = 0; level < kDepth; ++level) {
                parent = builder.addFolder(QStringLiteral("Folder %1.%2").arg(top).arg(level), parent);
                folders.append(parent);
                for (int album = 0; album < kAlbumsPerFolder; ++album) {
                    const QString id = builder.addAlbum(QStringLiteral("Album %1.%2.%3").arg(top).arg(level).arg(album),
                                                        {}, parent);
                    if (top == 0 && level == kDepth - 1)
                        deepestAlbums.append(id);
                }
            }
        }
        builder.commit(&error);
        PhotoLibraryManager::photoLibrary();
    }
    static BenchTree& shared()
    {
        static BenchTree tree;
        return tree;
    }
};

// Building the outline: the tree's fetches, the model, the groups expanded and the first screen laid out and painted.
void BM_BuildOutline(benchmark::State& state)
{
    BenchTree::shared();
    MainSidebarOutlineView view;
    view.resize(260, 900);
    MainSidebarModel model;
    view.setModel(&model);
    int rows = 0;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        model.setTopLevelItems(MainSidebarTree::buildTopLevelItems());
        for (int row = 0; row < model.rowCount(); ++row)
            view.expand(model.index(row, 0));
        const QPixmap painted = view.viewport()->grab();
        benchmark::DoNotOptimize(painted);
        rows = model.rowCount(model.index(1, 0));
    }
    state.counters["topLevelRows"] = rows;
    benchsummary::addTimeRow("Sidebar: building the outline of 2,000 albums in 100 folders", rounds.spread(), 100e-3);
}
BENCHMARK(BM_BuildOutline)->Unit(benchmark::kMillisecond);

// One change that adds 10 albums, renames 10 and moves 10 (inside their folders), applied by a loaded sidebar with
// every folder expanded and a deep album selected. The time is the main thread's processor time for the change.
void BM_ApplyChange(benchmark::State& state)
{
    BenchTree& tree = BenchTree::shared();
    MainWindow window;
    MainSidebarViewController controller;
    PHAssetCollectionPtr shown;
    QObject owner;
    controller.setWindowController(&owner, [&] { return shown; }, [&](const PHAssetCollectionPtr& c) { shown = c; });
    window.setCentralWidget(controller.view());
    window.resize(300, 900);
    window.show();
    pumpUntil([&] { return controller.topLevelItems().has_value(); }, 30000);
    controller.outlineView()->expandAll();
    MainSidebarModel* model = controller.model();
    const QModelIndex selected = model->indexForItem(
        MainSidebarTree::itemWithLocalIdentifier(*controller.topLevelItems(), tree.deepestAlbums.value(5)));
    controller.outlineView()->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    int round = 0;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        const int before = controller.libraryChangeCount();
        ++round;
        library->performChanges([&tree, round] {
            const PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
            const auto folderAt = [&](int index) {
                return PHCollectionList::fetchCollectionLists({tree.folders.value(index % tree.folders.size())}, options)
                    .firstObject();
            };
            for (int i = 0; i < 10; ++i) {
                const int base = i * 10 + round;
                auto added = PHAssetCollectionChangeRequest::creationRequestForAssetCollection(
                    QStringLiteral("New %1.%2").arg(round).arg(i));
                if (auto parent = PHCollectionListChangeRequest::changeRequest(*folderAt(base)))
                    parent->insertChildCollections({added->placeholderForCreatedAssetCollection()}, {0});
                const auto renamed = PHCollection::fetchCollectionsInCollectionList(*folderAt(base + 3), options)
                                         .objectAt(3)
                                         ->asAssetCollection();
                if (auto request = PHAssetCollectionChangeRequest::changeRequest(*renamed))
                    request->setTitle(QStringLiteral("Renamed %1.%2").arg(round).arg(i));
                if (auto parent = PHCollectionListChangeRequest::changeRequest(*folderAt(base + 6)))
                    parent->moveChildCollections({1}, 6);
            }
        });
        pumpUntil([&] { return controller.libraryChangeCount() > before; }, 30000);
        state.SetIterationTime(double(controller.lastChangeMainThreadNanoseconds()) / 1e9);
        rounds.add(double(controller.lastChangeMainThreadNanoseconds()) / 1e9);
    }
    benchsummary::addTimeRow("Sidebar: a change adding, renaming and moving 10 albums each, main thread", rounds.spread(),
                             20e-3);
    state.counters["selectionKept"] = controller.outlineView()->selectionModel()->isSelected(selected) ? 1 : 0;
}
BENCHMARK(BM_ApplyChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
