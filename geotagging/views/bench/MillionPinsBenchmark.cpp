// The location pane with a million located photos selected: from the selection until the pane's map draws every
// photo's pin, and one pan and zoom frame of that map. The library (a million photos, each with a location, in two
// thousand places of a few hundred photos each) is made once per run and kept in MORVANE_BENCH_DATA when it is set.
#include "geotagging/views/LocationControlViewController.h"

#include "bench/support/BenchSummary.h"
#include "library/AssetSelection.h"
#include "platform/maps/MapView.h"
#include "platform/maps/bench/MapFrameChecks.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPhotos = 1000000;
constexpr int kGeneratorVersion = 1;

// The located photos' library, made once per process.
struct MillionLibrary {
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;

    static MillionLibrary& shared()
    {
        static MillionLibrary made;
        return made;
    }

private:
    MillionLibrary()
    {
        const QString keep = qEnvironmentVariable("MORVANE_BENCH_DATA");
        const QString folder = keep.isEmpty() ? dir.path() : keep;
        const QString path = folder + QStringLiteral("/LocatedMillion.photolibrary");
        const QString versionPath = path + QStringLiteral(".version");
        QFile version(versionPath);
        if (!keep.isEmpty() && version.open(QIODevice::ReadOnly)
            && version.readAll().trimmed() == QByteArray::number(kGeneratorVersion)
            && (library = PHPhotoLibrary::open(path)))
            return;
        version.close();
        QDir().mkpath(folder);
        QFile::remove(versionPath);
        QDir(path).removeRecursively();
        QString error;
        library = PHPhotoLibrary::create(path, &error);
        if (!library) {
            std::fprintf(stderr, "Cannot make the benchmark library: %s\n", qPrintable(error));
            std::abort();
        }
        QRandomGenerator random(11);
        PHLibraryBuilder builder(library);
        builder.deferIndexes();
        const QDateTime start(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
        constexpr int kPlaces = 2000;
        for (int i = 0; i < kPhotos; ++i) {
            // Place p's photos lie around its centre, within a few kilometres.
            const int place = i % kPlaces;
            QRandomGenerator placeRandom(quint32(place) + 1);
            const double latitude = placeRandom.bounded(110.0) - 50;
            const double longitude = placeRandom.bounded(360.0) - 180;
            const double spread = 0.01 + placeRandom.bounded(0.1);
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/IMG_%1.JPG").arg(i);
            record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(i, 7, 10, QLatin1Char('0'));
            record.creationDate = start.addSecs(i);
            record.addedDate = start.addSecs(i);
            record.location = PHLocation(std::clamp(latitude + (random.generateDouble() - 0.5) * spread, -80.0, 80.0),
                                         std::remainder(longitude + (random.generateDouble() - 0.5) * spread, 360.0));
            if (!builder.addAsset(record)) {
                std::fprintf(stderr, "Cannot add a photo: %s\n", qPrintable(builder.lastError()));
                std::abort();
            }
        }
        if (!builder.commit(&error)) {
            std::fprintf(stderr, "Cannot fill the benchmark library: %s\n", qPrintable(error));
            std::abort();
        }
        if (version.open(QIODevice::WriteOnly))
            version.write(QByteArray::number(kGeneratorVersion) + '\n');
    }
};

// The pane in a window as the main window shows it, with every photo of the library as one selection.
struct ShownPane {
    MainWindow window;
    LocationControlViewController* pane = new LocationControlViewController(&window);
    QImage frame;
    PHFetchResult<PHAsset> all;

    ShownPane()
    {
        window.setCentralWidget(pane->view());
        window.resize(900, 320);
        pane->setAcceptsAssetAttributes(true);
        window.show();
        QApplication::processEvents();
        frame = QImage(map()->size(), QImage::Format_ARGB32_Premultiplied);
        all = PHAsset::fetchAssets(PHFetchOptions(MillionLibrary::shared().library));
        map()->setCenterCoordinate({45.5, 6}, false);
        map()->setZoomLevel(3, false);
        drawUntilLandShows(frame, [this] { draw(); });
    }
    MapView* map() const { return pane->mapView(); }
    void draw() { map()->render(&frame); }
    AssetSelection everything() const { return AssetSelection(all, IndexSet::range(0, all.count())); }
    bool showsAll() const
    {
        const MapPointCloudPtr cloud = pane->largeSelectionPlaces();
        return all.count() == kPhotos && cloud && int(cloud->size()) == kPhotos && pane->hasAssetLocation();
    }
    // Until the pane has every place (or 60 s).
    bool waitForPlaces()
    {
        // Sleeps until an event comes (the places arrive as one): a busy wait would take a core from the reading.
        QElapsedTimer waited;
        waited.start();
        QTimer wake;
        wake.start(1000);
        while (!showsAll() && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return showsAll();
    }
    bool showsPins() const
    {
        if (qEnvironmentVariableIsSet("MORVANE_BENCH_SAVE"))
            frame.save(qEnvironmentVariable("MORVANE_BENCH_SAVE"));
        return redPinSamples(frame) > 200 && map()->pointCloudPinsDrawn() > 100 && everyPlaceHasAPin();
    }
    // Every located photo in the view has a pin drawn at most two spots away in each direction: its place or one
    // beside it on the screen (places closer than a spot share one pin).
    bool everyPlaceHasAPin() const
    {
        const MapPointCloudPtr cloud = pane->largeSelectionPlaces();
        if (!cloud)
            return false;
        const double spot = MapView::kCloudSpot;
        const int columns = int(std::ceil(map()->width() / spot)) + 1;
        const int rows = int(std::ceil(map()->height() / spot)) + 1;
        std::vector<char> pinned(std::size_t(columns * rows), 0);
        const auto cellOf = [&](const QPointF& at) { return std::pair(int(std::floor(at.x() / spot)), int(std::floor(at.y() / spot))); };
        for (const QPointF& pin : map()->pointCloudPins()) {
            const auto [column, row] = cellOf(pin);
            if (column >= 0 && column < columns && row >= 0 && row < rows)
                pinned[std::size_t(row * columns + column)] = 1;
        }
        const double s = map()->scale();
        const MapPoint center = MapGeometry::mapPointForCoordinate(map()->centerCoordinate());
        const double world = MapGeometry::kWorldSize;
        int inView = 0;
        for (const MapPointCloud::Place& place : cloud->places()) {
            const double dx = std::remainder(place.point.x - center.x, world);
            const QPointF at(map()->width() / 2.0 + dx * s, map()->height() / 2.0 + (place.point.y - center.y) * s);
            if (at.x() < 0 || at.x() >= map()->width() || at.y() < 0 || at.y() >= map()->height())
                continue;
            ++inView;
            const auto [column, row] = cellOf(at);
            bool near = false;
            for (int r = std::max(0, row - 3); r <= std::min(rows - 1, row + 3) && !near; ++r)
                for (int c = std::max(0, column - 3); c <= std::min(columns - 1, column + 3) && !near; ++c)
                    near = pinned[std::size_t(r * columns + c)];
            if (!near)
                return false;
        }
        return inView > 1000;
    }
};

void BM_LocationPane_MillionLocatedPhotosReady(benchmark::State& state)
{
    ShownPane shown;
    benchsummary::Rounds rounds;
    bool drawn = shown.all.count() == kPhotos;
    for (auto _ : state) {
        {
            // From the selection until a frame of the map shows the pins.
            auto timed = rounds.time();
            shown.pane->setSelection(shown.everything());
            drawn = shown.waitForPlaces() && drawn;
            shown.draw();
        }
        state.PauseTiming();
        drawn = drawn && shown.showsPins();
        shown.pane->setSelection(std::nullopt);
        QApplication::processEvents();
        drawn = drawn && !shown.pane->largeSelectionPlaces();
        state.ResumeTiming();
    }
    benchsummary::check(state, drawn, "the pane did not pin the million located photos over the land");
    benchsummary::addRow({"Location pane: 1,000,000 located photos selected until a frame shows every pin",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 300 ms", "", "",
                          rounds.spread().median <= 300e-3});
}
BENCHMARK(BM_LocationPane_MillionLocatedPhotosReady)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_LocationPane_MillionPinsPanAndZoomFrame(benchmark::State& state)
{
    ShownPane shown;
    shown.pane->setSelection(shown.everything());
    bool moved = shown.waitForPlaces();
    shown.map()->setCenterCoordinate({45.5, 6}, false);
    shown.map()->setZoomLevel(3, false);
    shown.draw();
    moved = moved && shown.showsPins();
    benchsummary::Rounds rounds;
    int step = 0;
    for (auto _ : state) {
        const Coordinate before = shown.map()->centerCoordinate();
        {
            auto timed = rounds.time();
            const Coordinate c = shown.map()->centerCoordinate();
            shown.map()->setCenterCoordinate({c.latitude, c.longitude + (step % 2 ? 2.0 : -2.0)}, false);
            shown.map()->setZoomLevel(2 + (step % 8) * 0.5, false);
            shown.draw();
        }
        moved = moved && !(shown.map()->centerCoordinate() == before) && (step % 64 || shown.showsPins());
        ++step;
    }
    benchsummary::check(state, moved && shown.showsAll(), "the pane's map did not move with the million pins");
    benchsummary::addRow({"Location pane with 1,000,000 located photos selected: one pan and zoom frame",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 16 ms", "", "",
                          rounds.spread().median <= 16e-3});
}
BENCHMARK(BM_LocationPane_MillionPinsPanAndZoomFrame)->Unit(benchmark::kMillisecond);

} // namespace
