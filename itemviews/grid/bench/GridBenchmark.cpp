// The grid at 100,000 photos, offscreen, in a 1600 × 1000 viewport with the thumbnails on disk; a plain icon-mode
// list view over the same model is measured beside it for scale.

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridThumbnails.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "ui/images/PhotoImageLoader.h"

#include "library/CollectionAssetCollection.h"
#include "library/bench/CollectionBenchLibrary.h"
#include "platform/photos/PHFetchResultChangeDetails.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QThreadPool>
#include <QWindow>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QSize kViewport(1600, 1000);
constexpr double kZoom = 0.25;

// Every photo of the benchmark library gets a small rendition on disk (links to a few pictures), so requests
// are served from the thumbnail folder as the grid asks. Made again when the marker names another version of what
// is made here (the library may be kept between runs).
constexpr int kThumbnailsVersion = 2;

void fillThumbnailFolder(const CollectionBenchLibrary& bench)
{
    const QString folder = bench.library->thumbnailsPath();
    const QString marker = folder + QStringLiteral("/.grid-bench");
    const QByteArray version = QByteArray::number(kThumbnailsVersion);
    if (QFile made(marker); made.open(QIODevice::ReadOnly) && made.readAll().trimmed() == version)
        return;
    QStringList pictures;
    for (int i = 0; i < 12; ++i) {
        QImage image(256, 192, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromHsv(i * 30, 140, 200));
        painter.fillRect(QRect(40 + i * 8, 60, 120, 80), QColor::fromHsv((i * 30 + 180) % 360, 200, 120));
        painter.end();
        const QString path = folder + QStringLiteral("/picture-%1.jpg").arg(i);
        QDir().mkpath(folder);
        image.save(path, "jpeg", 85);
        pictures.append(path);
    }
    const PHFetchResult<PHAsset> all = PHAsset::fetchAssets(PHFetchOptions(bench.library));
    for (int i = 0; i < all.count(); ++i) {
        const QString uuid = all.objectAt(i)->uuid();
        const QString dir = folder + QLatin1Char('/') + uuid.left(2);
        QDir().mkpath(dir);
        const QString rendition = QStringLiteral("%1/%2_256.jpg").arg(dir, uuid);
        QFile::remove(rendition);
        QFile::link(pictures[i % pictures.size()], rendition);
    }
    if (QFile made(marker); made.open(QIODevice::WriteOnly))
        made.write(version + '\n');
}

CollectionBenchLibrary& benchLibrary()
{
    CollectionBenchLibrary& bench = CollectionBenchLibrary::shared();
    static bool filled = (fillThumbnailFolder(bench), true);
    Q_UNUSED(filled);
    return bench;
}

std::shared_ptr<CollectionAssetCollection> libraryCollection()
{
    return std::make_shared<CollectionAssetCollection>(benchLibrary().libraryCollection(), CollectionFilterOptions{});
}

void pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A grid showing the whole library, laid out in the benchmark viewport.
struct ShownGrid {
    PhotoGridViewController controller;
    std::shared_ptr<CollectionAssetCollection> collection = libraryCollection();
    ShownGrid()
    {
        QWidget* view = controller.view();
        controller.headerDidChangeZoom(kZoom);
        view->resize(kViewport);
        view->show();
        controller.setAssetCollection(collection);
        pump();
    }
    PhotoGridCollectionView* grid() { return controller.collectionView(); }
    // Lets the thumbnails of what is shown arrive (a minute at most, as a guard).
    void settle(int milliseconds = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (controller.thumbnails()->pendingRequestCount() > 0 && timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pump();
    }
};

// The same model in a plain icon-mode list with uniform item sizes.
struct ShownList {
    AssetCollectionItemModel model;
    QListView list;
    std::shared_ptr<CollectionAssetCollection> collection = libraryCollection();
    ShownList()
    {
        list.setViewMode(QListView::IconMode);
        list.setUniformItemSizes(true);
        list.setResizeMode(QListView::Adjust);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        const QSizeF item = PhotoGridCollectionViewLayout::itemSizeFor(kZoom, 23, kViewport.width() - 6);
        list.setGridSize(item.toSize() + QSize(3, 5));
        list.setIconSize(QSize(int(item.width()), int(item.width())));
        list.resize(kViewport);
        list.show();
        list.setModel(&model);
        model.setAssetCollection(collection.get());
        pump();
    }
};

// Milliseconds of CPU the calling thread has used: frame costs that a busy machine's other work does not inflate.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_GridLayout(benchmark::State& state)
{
    PhotoGridCollectionViewLayout layout;
    layout.setSizeDelta(23);
    layout.setBoundsWidth(kViewport.width());
    layout.setItemCount(100000);
    int step = 0;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        layout.setZoomValue((step++ % 28) / 27.0 * 0.99);
        benchmark::DoNotOptimize(layout.contentHeight());
        const double y = (step * 7919) % int(layout.contentHeight());
        benchmark::DoNotOptimize(layout.indexRangeInRect(QRectF(0, y, kViewport.width(), kViewport.height())));
        benchmark::DoNotOptimize(layout.itemFrame(99999));
    }
    // The last photo lies at the bottom, and the top of the grid shows the first photos.
    const auto top = layout.indexRangeInRect(QRectF(0, 0, kViewport.width(), kViewport.height()));
    const QRectF last = layout.itemFrame(99999);
    benchsummary::check(state, top && top->first == 0 && top->second > 0 && last.bottom() <= layout.contentHeight()
                                   && last.bottom() > layout.contentHeight() - last.height() * 2,
                        "the layout does not place the 100,000 photos");
    benchsummary::addTimeRow("Grid of 100,000 photos: layout at a new zoom and a visible-rect query", rounds.spread(),
                             1e-3, 1e6, "µs");
}
BENCHMARK(BM_GridLayout)->Unit(benchmark::kMicrosecond);

void BM_Grid_SetCollectionToFirstPaint(benchmark::State& state)
{
    PhotoGridViewController controller;
    controller.view()->resize(kViewport);
    controller.headerDidChangeZoom(kZoom);
    controller.view()->show();
    pump();
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        state.PauseTiming();
        auto collection = libraryCollection(); // the fetch is the collection's, not the grid's
        controller.setAssetCollection(nullptr);
        pump();
        state.ResumeTiming();
        {
            auto timed = rounds.time();
            controller.setAssetCollection(collection);
            controller.collectionView()->viewport()->repaint();
        }
        state.PauseTiming();
        const auto shown = controller.collectionView()->visibleRows();
        const bool painted = collection->count() == 100000 && controller.itemModel()->rowCount() == 100000 && shown
            && shown->first == 0 && shown->second >= 20;
        controller.setAssetCollection(nullptr);
        state.ResumeTiming();
        if (!benchsummary::check(state, painted, "the frame did not show the first of 100,000 photos"))
            break;
    }
    benchsummary::addTimeRow("Grid: a 100,000-photo collection set, to the first painted frame", rounds.spread(),
                             150e-3);
}
BENCHMARK(BM_Grid_SetCollectionToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_List_SetCollectionToFirstPaint(benchmark::State& state)
{
    AssetCollectionItemModel model;
    QListView list;
    list.setViewMode(QListView::IconMode);
    list.setUniformItemSizes(true);
    list.setGridSize(QSize(189, 208));
    list.resize(kViewport);
    list.show();
    list.setModel(&model);
    pump();
    for (auto _ : state) {
        state.PauseTiming();
        auto collection = libraryCollection();
        model.setAssetCollection(nullptr);
        pump();
        state.ResumeTiming();
        model.setAssetCollection(collection.get());
        list.doItemsLayout();
        list.viewport()->repaint();
        state.PauseTiming();
        model.setAssetCollection(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_List_SetCollectionToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Grid_PaintFullViewport(benchmark::State& state)
{
    ShownGrid shown;
    shown.grid()->scrollToBeginningOfDocument();
    shown.grid()->viewport()->repaint();
    shown.settle();
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        shown.grid()->viewport()->repaint();
    }
    const auto rows = shown.grid()->visibleRows();
    int pictures = 0;
    if (rows)
        for (int i = rows->first; i <= rows->second; ++i)
            pictures += !shown.controller.thumbnails()
                             ->thumbnail(shown.controller.itemModel()->asset(i)->localIdentifier())
                             .image.isNull();
    state.counters["cells"] = rows ? double(rows->second - rows->first + 1) : 0;
    state.counters["cells_with_thumbnails"] = pictures;
    // A full viewport: every cell on screen painted its thumbnail.
    const int cells = rows ? rows->second - rows->first + 1 : 0;
    benchsummary::check(state, cells >= 20 && pictures == cells, "cells on screen without their thumbnails");
    benchsummary::addTimeRow("Grid: painting a full 1600×1000 viewport", rounds.spread(), 8e-3);
}
BENCHMARK(BM_Grid_PaintFullViewport)->Unit(benchmark::kMillisecond);

void BM_List_PaintFullViewport(benchmark::State& state)
{
    ShownList shown;
    shown.list.scrollToTop();
    shown.list.viewport()->repaint();
    for (auto _ : state)
        shown.list.viewport()->repaint();
}
BENCHMARK(BM_List_PaintFullViewport)->Unit(benchmark::kMillisecond);

// Top to bottom in 100 steps, each one frame; thumbnails arrive between frames as they decode.
template <class Scroll>
void scrollFrames(benchmark::State& state, QAbstractScrollArea& area, Scroll prepare, const char* figure = nullptr,
                  const std::function<bool()>& roundChecked = {})
{
    std::vector<double> frames;
    std::vector<double> cpu;
    for (auto _ : state) {
        if (!prepare())
            return;
        QScrollBar* bar = area.verticalScrollBar();
        for (int step = 0; step < 100; ++step) {
            QElapsedTimer frame;
            frame.start();
            const double cpuStart = threadCpuMs();
            bar->setValue(bar->maximum() * step / 99);
            area.viewport()->repaint();
            frames.push_back(frame.nsecsElapsed() / 1e6);
            cpu.push_back(threadCpuMs() - cpuStart);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (roundChecked && !roundChecked())
            return;
    }
    state.counters["median_frame_ms"] = median(frames);
    state.counters["median_frame_cpu_ms"] = median(cpu);
    state.counters["worst_frame_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    if (figure) {
        for (double& frame : frames)
            frame /= 1e3;
        benchsummary::addTimeRow(figure, benchsummary::spread(frames), 8e-3);
    }
}

void BM_Grid_ScrollTopToBottom(benchmark::State& state)
{
    ShownGrid shown;
    PHCachingImageManager& images = PhotoImageLoader::sharedImageManager();
    int arrived = 0;
    QObject::connect(shown.controller.thumbnails(), &PhotoGridThumbnails::thumbnailArrived, [&] { ++arrived; });
    scrollFrames(state, *shown.grid(), [&] {
        // Every round decodes from the disk: neither the grid's thumbnails nor the shared image cache keep the last
        // round's pictures (a decode still under way when the round ended lands after the first clearing).
        shown.controller.thumbnails()->clear();
        images.clearMemoryCache();
        shown.grid()->scrollToBeginningOfDocument();
        pump();
        shown.controller.thumbnails()->clear();
        images.clearMemoryCache();
        arrived = 0;
        return benchsummary::check(state, images.memoryCacheCost() == 0 && shown.controller.thumbnails()->cachedBytes() == 0,
                                   "a round started with pictures in memory");
    }, "Grid: one frame scrolling top to bottom in 100 steps, thumbnails decoding", [&] {
        // The round went from the top to the bottom of all 100,000 photos, and thumbnails arrived on the way.
        QScrollBar* bar = shown.grid()->verticalScrollBar();
        const auto rows = shown.grid()->visibleRows();
        return benchsummary::check(state, shown.collection->count() == 100000 && bar->value() == bar->maximum() && rows
                                              && rows->second == 99999 && arrived > 0,
                                   "a round did not reach the last photo, or no thumbnail was decoded");
    });
}
BENCHMARK(BM_Grid_ScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_List_ScrollTopToBottom(benchmark::State& state)
{
    ShownList shown;
    scrollFrames(state, shown.list, [&] {
        shown.list.scrollToTop();
        pump();
        return true;
    });
}
BENCHMARK(BM_List_ScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Grid_SelectAll(benchmark::State& state)
{
    ShownGrid shown;
    AssetList published;
    PhotoGridViewController::Hooks hooks;
    hooks.publishSelectedAssets = [&](const AssetList& assets) { published = assets; };
    shown.controller.setHooks(hooks);
    std::vector<double> publishing;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        state.PauseTiming();
        shown.grid()->clearSelection();
        pump();
        state.ResumeTiming();
        {
            auto timed = rounds.time();
            shown.grid()->selectAll();
            shown.grid()->viewport()->repaint();
        }
        state.PauseTiming();
        // The viewer's list of selected photos follows on the next turn.
        QElapsedTimer timer;
        timer.start();
        while (published.size() != 100000 && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        publishing.push_back(timer.nsecsElapsed() / 1e6);
        state.ResumeTiming();
    }
    state.counters["publish_median_ms"] = median(publishing);
    state.counters["selected"] = double(shown.collection->selectionIndexes()->count());
    state.counters["published"] = double(published.size());
    benchsummary::check(state, shown.collection->count() == 100000 && published.size() == 100000
                                   && shown.collection->selectionIndexes()
                                   && shown.collection->selectionIndexes()->count() == 100000,
                        "not every one of 100,000 photos was selected and published");
    benchsummary::addTimeRow("Grid: select all of 100,000 photos", rounds.spread(), 50e-3);
}
BENCHMARK(BM_Grid_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_List_SelectAll(benchmark::State& state)
{
    ShownList shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.list.clearSelection();
        pump();
        state.ResumeTiming();
        shown.list.selectAll();
        shown.list.viewport()->repaint();
    }
}
BENCHMARK(BM_List_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(10);

// A change report naming 100 photos on screen as changed, applied by the model and painted.
template <class Area>
void applyVisibleChange(benchmark::State& state, AssetCollectionItemModel& model, AssetCollection& collection,
                        Area& area, int firstVisible, const char* figure = nullptr)
{
    auto data = std::make_shared<PhotosInternal::ChangeDetailsData>();
    data->before = collection.fetchResult().data();
    data->after = collection.fetchResult().data();
    for (int i = 0; i < 100; ++i)
        data->changed.push_back(firstVisible + i);
    const PHFetchResultChangeDetails<PHAsset> details(data);
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        model.assetCollectionDidChange(&collection, &details);
        area.viewport()->repaint();
    }
    if (figure)
        benchsummary::addTimeRow(figure, rounds.spread(), 10e-3);
}

void BM_Grid_ChangeOf100VisiblePhotos(benchmark::State& state)
{
    ShownGrid shown;
    shown.grid()->scrollToBeginningOfDocument();
    shown.grid()->setFixedHeight(2600); // 100 photos on screen at this zoom
    shown.controller.view()->resize(kViewport.width(), 2600);
    pump();
    const auto rows = shown.grid()->visibleRows();
    state.counters["cells_on_screen"] = rows ? double(rows->second - rows->first + 1) : 0;
    // The 100 changed photos (the first 100) are all on screen.
    benchsummary::check(state, rows && rows->first == 0 && rows->second >= 99, "the 100 changed photos are not all on screen");
    applyVisibleChange(state, *shown.controller.itemModel(), *shown.collection, *shown.grid(), 0,
                       "Grid: a change report naming 100 photos on screen applied and painted");
}
BENCHMARK(BM_Grid_ChangeOf100VisiblePhotos)->Unit(benchmark::kMillisecond);

void BM_List_ChangeOf100VisiblePhotos(benchmark::State& state)
{
    ShownList shown;
    shown.list.resize(kViewport.width(), 2600);
    pump();
    applyVisibleChange(state, shown.model, *shown.collection, shown.list, 0);
}
BENCHMARK(BM_List_ChangeOf100VisiblePhotos)->Unit(benchmark::kMillisecond);

// Memory after showing 100,000 photos, scrolling through them and selecting all, beyond what the collection's own
// fetch result holds. The allocator's blocks in use count both its small and its mapped ones (uordblks + hblkhd). Two
// figures: the process's (heap and resident set, both picture caches in), and the grid's own per photo: measured
// from the grid already shown empty (its window's backing store, one picture of the window whatever the photos, is
// not a cost per photo), and once both picture caches and their caching are emptied (they are bounded in bytes, not
// per photo). Each reading is taken with no picture work in flight (landInFlightWork).
//
// Lets the background picture work end and its results reach the main thread: the decodes, and the global pool,
// where the grid scales each arrived thumbnail once. Until the main thread takes them, those results hold their
// pictures in its event queue (a scaled thumbnail whose entry was cleared meanwhile is dropped there, as is a decode
// for a cancelled request): a few dozen pictures, some 10 MB, that neither cache counts and that no photo costs.
// Waiting only for the decodes, and turning the event loop for a few milliseconds, let them be read as the grid's
// own heap in some rounds and not in others.
void landInFlightWork()
{
    for (int round = 0; round < 3; ++round) { // a delivered result may start more work
        PHImageManager::waitForDecodes();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

void BM_Grid_MemoryPerPhoto(benchmark::State& state)
{
    // Each round shows the photos in a new grid; the figures are the rounds' medians.
    std::vector<double> perPhotoRounds, processRounds, windowRounds, thumbnailRounds, sharedRounds, residentRounds,
        residentBeforeRounds;
    for (auto _ : state) {
        auto collection = libraryCollection();
        // Every photo object the fetch result can make is made first: those belong to the fetch result.
        benchmark::DoNotOptimize(collection->fetchResult().allObjects().size());
        PHCachingImageManager& images = PhotoImageLoader::sharedImageManager();
        // What earlier benchmarks left in flight or for later deletion goes first, so the baseline does not shrink
        // under us.
        pump();
        landInFlightWork();
        images.clearMemoryCache();
        malloc_trim(0);
        const size_t before = heapInUse();
        const double residentBefore = residentBytes();
        PhotoGridViewController controller;
        int arrived = 0;
        QObject::connect(controller.thumbnails(), &PhotoGridThumbnails::thumbnailArrived, [&] { ++arrived; });
        controller.view()->resize(kViewport);
        controller.headerDidChangeZoom(kZoom);
        controller.view()->show();
        // Painted once while empty, so its backing store is in the baseline.
        QElapsedTimer exposing;
        exposing.start();
        const auto exposed = [&] { return controller.view()->windowHandle() && controller.view()->windowHandle()->isExposed(); };
        while (!exposed() && exposing.elapsed() < 30000)
            pump();
        const bool shownOnScreen = exposed();
        controller.view()->repaint();
        pump();
        landInFlightWork();
        malloc_trim(0);
        const size_t shownEmpty = heapInUse();
        controller.setAssetCollection(collection);
        pump();
        QScrollBar* bar = controller.collectionView()->verticalScrollBar();
        for (int step = 0; step < 10; ++step) {
            bar->setValue(bar->maximum() * step / 9);
            controller.collectionView()->viewport()->repaint();
            pump();
        }
        controller.collectionView()->selectAll();
        pump();
        const double process = double(heapInUse()) - double(before);
        const double resident = residentBytes();
        const double thumbnails = double(controller.thumbnails()->cachedBytes());
        const double shared = double(images.memoryCacheCost());
        // The grid's own: the same heap once both picture caches hold nothing. The grid is hidden first, so it asks
        // for no pictures again; its requests and the caching are cancelled, the decodes and scalings under way are
        // waited for (the decodes fill the shared cache from their own threads), their results let land, and both
        // caches emptied.
        controller.view()->hide();
        for (int round = 0; round < 3; ++round) {
            controller.thumbnails()->clear();
            images.stopCachingImagesForAllAssets();
            pump();
            landInFlightWork();
            controller.thumbnails()->clear();
            images.clearMemoryCache();
        }
        malloc_trim(0);
        const double own = double(heapInUse()) - double(shownEmpty);
        const double window = double(shownEmpty) - double(before);
        const int photos = collection->count();
        const auto selected = collection->selectionIndexes();
        const bool emptied = controller.thumbnails()->cachedBytes() == 0 && images.memoryCacheCost() == 0;
        controller.setAssetCollection(nullptr);
        if (!benchsummary::check(state, shownOnScreen, "the grid's window was never shown")
            || !benchsummary::check(state, photos == 100000, "the collection holds " + std::to_string(photos)
                                                               + " photos, not 100,000")
            || !benchsummary::check(state, selected && selected->count() == photos, "select all did not select every photo")
            || !benchsummary::check(state, arrived > 0 && thumbnails > 0, "no thumbnail arrived while scrolling")
            || !benchsummary::check(state, emptied, "the picture caches did not empty")
            || !benchsummary::check(state, own >= 0, "the heap ended below the empty grid's: the baseline moved"))
            return;
        perPhotoRounds.push_back(own / photos);
        processRounds.push_back(process);
        windowRounds.push_back(window);
        thumbnailRounds.push_back(thumbnails);
        sharedRounds.push_back(shared);
        residentRounds.push_back(resident);
        residentBeforeRounds.push_back(residentBefore);
    }
    const auto perPhoto = benchsummary::spread(perPhotoRounds);
    if (!benchsummary::checkRounds(state, perPhoto, 3))
        return;
    auto median = [](const std::vector<double>& values) { return benchsummary::spread(values).median; };
    state.counters["bytes_per_photo"] = perPhoto.median;
    state.counters["thumbnail_cache_MB"] = median(thumbnailRounds) / 1e6;
    state.counters["shared_cache_MB"] = median(sharedRounds) / 1e6;
    benchsummary::addRow({"Grid: its own heap per photo, beyond the fetch result and the grid shown empty (its "
                          "window's backing store), measured with the grid's thumbnails, the shared image cache "
                          "and its caching emptied",
                          benchsummary::formatSpread(perPhoto, 1, "bytes"), "≤ 100 bytes", "", "",
                          perPhoto.median <= 100});
    char text[400];
    std::snprintf(text, sizeof text, "%.1f MB heap beyond the fetch result (of it: the grid shown empty %.1f MB, "
                  "the grid's thumbnails %.1f MB, the shared image cache %.1f MB); resident set %.0f MB (%.0f MB "
                  "before the grid); medians of %zu rounds",
                  median(processRounds) / 1e6, median(windowRounds) / 1e6, median(thumbnailRounds) / 1e6,
                  median(sharedRounds) / 1e6, median(residentRounds) / 1e6, median(residentBeforeRounds) / 1e6,
                  perPhoto.count);
    benchsummary::addRow({"Grid: the process's memory after showing 100,000 photos, scrolling and selecting all, "
                          "nothing excluded", text});
}
BENCHMARK(BM_Grid_MemoryPerPhoto)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
