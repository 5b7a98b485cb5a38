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
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <functional>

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
    // The outline holds every one of the 100 folders and 2,000 albums.
    const std::function<int(const QModelIndex&)> count = [&](const QModelIndex& parent) {
        int items = model.rowCount(parent);
        for (int row = model.rowCount(parent) - 1; row >= 0; --row)
            items += count(model.index(row, 0, parent));
        return items;
    };
    const int items = count(QModelIndex());
    state.counters["items"] = items;
    benchsummary::check(state, BenchTree::shared().folders.size() == kTopLevelFolders * kDepth
                                   && items >= kTopLevelFolders * kDepth * (1 + kAlbumsPerFolder),
                        "the outline does not hold the 100 folders and 2,000 albums");
    benchsummary::addTimeRow("Sidebar: building the outline of 2,000 albums in 100 folders", rounds.spread(), 100e-3);
}
BENCHMARK(BM_BuildOutline)->Unit(benchmark::kMillisecond);

// The calling thread's processor time.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the main loop (asleep between events) until the sidebar has applied one more library change than `before`;
// false when none came within a minute.
bool waitForChange(const MainSidebarViewController& controller, int before)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (controller.libraryChangeCount() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
    check.start();
    return loop.exec() == 0;
}

// What a round touches, as titles in order: every folder's children. A round must leave it as it found it.
QStringList touchedState(const BenchTree& tree)
{
    QStringList state;
    const PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    for (const QString& folder : tree.folders) {
        const auto list = PHCollectionList::fetchCollectionLists({folder}, options).firstObject();
        QStringList children;
        for (const auto& child : PHCollection::fetchCollectionsInCollectionList(*list, options))
            children.append(child->localIdentifier() + QLatin1Char('=') + child->localizedTitle().value_or(QString()));
        state.append(children.join(QLatin1Char(',')));
    }
    return state;
}

// One change that adds 10 albums, renames 10 and moves 10 (inside their folders), applied by a loaded sidebar with
// every folder expanded and a deep album selected. Timed: the main thread's processor time from the change's start
// until the sidebar has applied it and the outline has been laid out and painted again, read by this benchmark's
// own clock. Each round is then undone, untimed, so that every round starts from the same library.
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
    if (!pumpUntil([&] { return controller.topLevelItems().has_value(); }, 60000)) {
        benchsummary::fail(state, "the sidebar did not load");
        return;
    }
    controller.outlineView()->expandAll();
    MainSidebarModel* model = controller.model();
    const QModelIndex selected = model->indexForItem(
        MainSidebarTree::itemWithLocalIdentifier(*controller.topLevelItems(), tree.deepestAlbums.value(5)));
    controller.outlineView()->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    const QStringList original = touchedState(tree);
    int round = 0;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        const int before = controller.libraryChangeCount();
        ++round;
        struct Undo {
            QStringList added;
            std::vector<std::pair<QString, QString>> renamed;   // album, its title before
            QStringList moved;                                   // folders whose second child went to place 6
        };
        auto undo = std::make_shared<Undo>();
        const double started = threadCpuSeconds();
        library->performChanges([&tree, round, undo] {
            const PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
            const auto folderAt = [&](int index) {
                return PHCollectionList::fetchCollectionLists({tree.folders.value(index % tree.folders.size())}, options)
                    .firstObject();
            };
            for (int i = 0; i < 10; ++i) {
                const int base = i * 10 + round;
                auto added = PHAssetCollectionChangeRequest::creationRequestForAssetCollection(
                    QStringLiteral("New %1.%2").arg(round).arg(i));
                undo->added.append(added->placeholderForCreatedAssetCollection()->localIdentifier());
                if (auto parent = PHCollectionListChangeRequest::changeRequest(*folderAt(base)))
                    parent->insertChildCollections({added->placeholderForCreatedAssetCollection()}, {0});
                const auto renamed = PHCollection::fetchCollectionsInCollectionList(*folderAt(base + 3), options)
                                         .objectAt(3)
                                         ->asAssetCollection();
                undo->renamed.emplace_back(renamed->localIdentifier(), renamed->localizedTitle().value_or(QString()));
                if (auto request = PHAssetCollectionChangeRequest::changeRequest(*renamed))
                    request->setTitle(QStringLiteral("Renamed %1.%2").arg(round).arg(i));
                undo->moved.append(folderAt(base + 6)->localIdentifier());
                if (auto parent = PHCollectionListChangeRequest::changeRequest(*folderAt(base + 6)))
                    parent->moveChildCollections({1}, 6);
            }
        });
        const bool applied = waitForChange(controller, before);
        controller.outlineView()->viewport()->repaint();   // the pending relayout, then the paint
        const double seconds = threadCpuSeconds() - started;
        if (!benchsummary::check(state, applied, "round " + std::to_string(round) + ": the sidebar never applied the change"))
            return;
        state.SetIterationTime(seconds);
        rounds.add(seconds);

        // Undone, untimed, and checked: the next round meets the library the first one met.
        const int undone = controller.libraryChangeCount();
        const bool restored = library->performChangesAndWait([&undo] {
            const PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
            std::vector<PHAssetCollectionPtr> added;
            for (const auto& album : PHAssetCollection::fetchAssetCollections(undo->added, options))
                added.push_back(album);
            PHAssetCollectionChangeRequest::deleteAssetCollections(added);
            for (const auto& [album, title] : undo->renamed)
                if (auto request = PHAssetCollectionChangeRequest::changeRequest(
                        *PHAssetCollection::fetchAssetCollections({album}, options).firstObject()))
                    request->setTitle(title);
            for (auto folder = undo->moved.crbegin(); folder != undo->moved.crend(); ++folder)
                if (auto request = PHCollectionListChangeRequest::changeRequest(
                        *PHCollectionList::fetchCollectionLists({*folder}, options).firstObject()))
                    request->moveChildCollections({6}, 1);
        });
        if (!benchsummary::check(state, restored && waitForChange(controller, undone) && touchedState(tree) == original,
                                 "round " + std::to_string(round) + ": the library was not restored"))
            return;
    }
    if (!benchsummary::checkRounds(state, rounds.spread(), 20))
        return;
    benchsummary::addTimeRow("Sidebar: a change adding, renaming and moving 10 albums each, from its start until "
                             "applied, laid out and painted (main thread's processor time)",
                             rounds.spread(), 20e-3);
    state.counters["selectionKept"] = controller.outlineView()->selectionModel()->isSelected(selected) ? 1 : 0;
}
BENCHMARK(BM_ApplyChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
