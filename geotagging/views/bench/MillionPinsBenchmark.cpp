// The location pane with a million located photos selected: from the selection until the pane's map draws every
// photo's pin, and one pan and zoom frame of that map. The library (a million photos, each with a location, in two
// thousand places of a few hundred photos each) is made once per run and kept in MORVANE_BENCH_DATA when it is set.
#include "geotagging/views/LocationControlViewController.h"

#include "bench/support/BenchSummary.h"
#include "library/AssetSelection.h"
#include "platform/maps/MapCloudGrid.h"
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

#include <algorithm>
#include <chrono>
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
        return says(redPinSamples(frame) > 200, "no red pins in the frame") && everyPlaceHasAPin();
    }
    static bool says(bool ok, const char* why)
    {
        if (!ok)
            std::fprintf(stderr, "The pins check failed: %s\n", why);
        return ok;
    }
    // On the grid of spots the frame placed its pins on: each spot where a place of the scale's level of the cloud
    // lies has exactly one pin, at the point of the first such place; and every located photo in the view has a pin
    // in its own spot or one beside it (it shares its cell with the place kept for the cell, within a spot of it).
    bool everyPlaceHasAPin(int atLeastPhotos = 1000, int atLeastPins = 100) const
    {
        const MapPointCloudPtr cloud = pane->largeSelectionPlaces();
        if (!says(bool(cloud), "no places"))
            return false;
        const MapCloudGrid& grid = map()->pointCloudGrid();
        const QPointF none(-1e9, -1e9);
        std::vector<QPointF> first(std::size_t(grid.spotCount()), none);
        int occupied = 0;
        for (const MapPointCloud::Place& place : cloud->placesForCell(grid.cloudCell())) {
            const QPointF at = grid.viewPoint(place.point);
            const int spot = grid.spotAt(at);
            if (spot >= 0 && first[std::size_t(spot)] == none) {
                first[std::size_t(spot)] = at;
                ++occupied;
            }
        }
        std::vector<char> pinned(first.size(), 0);
        const std::vector<QPointF> pins = map()->pointCloudPins();
        for (const QPointF& pin : pins) {
            const int spot = grid.spotAt(pin);
            if (!says(spot >= 0 && !pinned[std::size_t(spot)], "a pin off the grid or a second pin in a spot")
                || !says(pin == first[std::size_t(spot)], "a pin not at the first place of its spot"))
                return false;
            pinned[std::size_t(spot)] = 1;
        }
        if (!says(int(pins.size()) == occupied, "a spot with places has no pin"))
            return false;
        int inView = 0;
        for (const MapPointCloud::Place& place : cloud->places()) {
            const QPointF at = grid.viewPoint(place.point);
            if (at.x() < 0 || at.x() >= map()->width() || at.y() < 0 || at.y() >= map()->height())
                continue;
            ++inView;
            const int spot = grid.spotAt(at);
            bool near = false;
            for (int row = grid.row(spot) - 1; row <= grid.row(spot) + 1 && !near; ++row)
                for (int column = grid.column(spot) - 1; column <= grid.column(spot) + 1 && !near; ++column)
                    near = row >= 0 && row < grid.rows() && column >= 0 && column < grid.columns()
                        && pinned[std::size_t(row * grid.columns() + column)];
            if (!says(near, "a located photo in the view has no pin within a spot"))
                return false;
        }
        return says(inView >= atLeastPhotos && int(pins.size()) >= atLeastPins, "too few photos or pins in the view");
    }
    // Zoomed in on a photo until some photos (at least ten) are in the view: there each photo with no other within
    // two spots has a pin of its own at its own point, and most photos in the view are such photos.
    bool zoomedInEveryPhotoHasItsOwnPin()
    {
        const MapPointCloudPtr cloud = pane->largeSelectionPlaces();
        if (!says(bool(cloud) && !cloud->empty(), "no places"))
            return false;
        const MapPoint photo = cloud->places()[cloud->size() / 2].point;
        std::vector<QPointF> inView;
        for (double zoom = 20; zoom >= 10 && inView.size() < 10; zoom -= 1) {
            map()->setCenterCoordinate(MapGeometry::coordinateForMapPoint(photo), false);
            map()->setZoomLevel(zoom, false);
            draw();
            inView.clear();
            for (const MapPointCloud::Place& place : cloud->places()) {
                const QPointF at = map()->pointCloudGrid().viewPoint(place.point);
                if (at.x() >= 0 && at.x() < map()->width() && at.y() >= 0 && at.y() < map()->height())
                    inView.push_back(at);
            }
        }
        if (!says(inView.size() >= 10 && inView.size() < 1000, "no zoom shows between ten and a thousand photos"))
            return false;
        const std::vector<QPointF> pins = map()->pointCloudPins();
        std::size_t alone = 0;
        for (const QPointF& at : inView) {
            const bool crowded = std::any_of(inView.begin(), inView.end(), [&](const QPointF& other) {
                return other != at && std::abs(other.x() - at.x()) < 2 * MapView::kCloudSpot
                    && std::abs(other.y() - at.y()) < 2 * MapView::kCloudSpot;
            });
            if (crowded)
                continue;
            ++alone;
            if (!says(std::find(pins.begin(), pins.end(), at) != pins.end(), "a photo alone in the view has no pin at its point"))
                return false;
        }
        return says(alone * 5 >= inView.size() * 4, "the zoomed-in view is not sparse")
            && everyPlaceHasAPin(int(inView.size()), int(alone));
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

// The peer: the same moves of the map without the pins, in alternating rounds: the map library's own drawing.
void BM_LocationPane_MillionPinsPanAndZoomFrame(benchmark::State& state)
{
    ShownPane shown;
    shown.pane->setSelection(shown.everything());
    bool moved = shown.waitForPlaces() && shown.zoomedInEveryPhotoHasItsOwnPin();
    const MapPointCloudPtr cloud = shown.pane->largeSelectionPlaces();
    const auto home = [&] {
        shown.map()->setCenterCoordinate({45.5, 6}, false);
        shown.map()->setZoomLevel(3, false);
        shown.draw();
    };
    home();
    moved = moved && shown.showsPins();
    std::vector<double> ours, peer;
    int step = 0;
    const auto frame = [&](bool pins, std::vector<double>& times) {
        shown.map()->setPointCloud(pins ? cloud : nullptr, Qt::red);
        const Coordinate before = shown.map()->centerCoordinate();
        const auto start = std::chrono::steady_clock::now();
        const Coordinate c = shown.map()->centerCoordinate();
        shown.map()->setCenterCoordinate({c.latitude, c.longitude + (step % 2 ? 2.0 : -2.0)}, false);
        shown.map()->setZoomLevel(2 + (step % 8) * 0.5, false);
        shown.draw();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        moved = moved && !(shown.map()->centerCoordinate() == before)
            && (!pins || shown.map()->pointCloudPinsDrawn() > 0) && (pins || shown.map()->pointCloudPinsDrawn() == 0);
        if (pins && step % 64 == 0)
            moved = moved && shown.showsPins();
        ++step;
    };
    for (auto _ : state) {
        const bool pinsFirst = ours.size() % 2 == 0;
        frame(pinsFirst, pinsFirst ? ours : peer);
        frame(!pinsFirst, pinsFirst ? peer : ours);
    }
    shown.map()->setPointCloud(cloud, Qt::red);
    moved = moved && shown.zoomedInEveryPhotoHasItsOwnPin();
    home();
    moved = moved && shown.showsPins();
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i)
        ratios.push_back(peer[i] / ours[i]);
    benchsummary::check(state, moved && shown.showsAll(), "the pane's map did not move with the million pins");
    const benchsummary::Spread spread = benchsummary::spread(ours);
    benchsummary::addRow({"Location pane with 1,000,000 located photos selected: one pan and zoom frame",
                          benchsummary::formatSpread(spread, 1e3, "ms"), "≤ 16 ms",
                          "the same frames without pins (the map library's drawing): "
                              + benchsummary::formatSpread(benchsummary::spread(peer), 1e3, "ms"),
                          benchsummary::spread(ratios), spread.median <= 16e-3});
}
BENCHMARK(BM_LocationPane_MillionPinsPanAndZoomFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
