// The track-log sheets on screen: the first frame of the setup sheet's map with a million-point track and the
// frames of panning it, and the geocoding sheet from OK to the library change for 10,000 photos (one undo step).
#include "geotagging/views/TrackLogGeocodingViewController.h"

#include "bench/support/BenchSummary.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/UndoManager.h"
#include "platform/maps/MapView.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A walk of a million fixes a second apart, wandering around Zurich.
std::vector<Coordinate> millionPointWalk()
{
    std::vector<Coordinate> walk;
    walk.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        walk.push_back({47.3 + 0.05 * std::sin(i * 1e-4) + i * 2e-8, 8.5 + 0.08 * std::cos(i * 7e-5)});
    return walk;
}

bool hasTrackColour(const QImage& frame)
{
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2) {
            const QColor c = frame.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
                return true;
        }
    return false;
}

void BM_TrackMap_MillionPoints(benchmark::State& state)
{
    MapView map;
    map.resize(640, 480);
    map.show();
    QApplication::processEvents();
    // The sheet builds the line in the background (its map points and its thinning for every scale); timed apart.
    QElapsedTimer buildTimer;
    buildTimer.start();
    auto polyline = std::make_shared<MapPolyline>(millionPointWalk());
    const double build = double(buildTimer.nsecsElapsed()) / 1e9;
    polyline->strokeColor = QColor(255, 58, 48);
    if (!benchsummary::check(state, polyline->points().size() == 1'000'000, "the line does not hold its million points"))
        return;
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    const auto draw = [&] {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        map.render(&painter);
    };
    double first = 0;
    std::vector<double> pans;
    bool everyPanShowsTheTrack = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        map.addOverlay(polyline);
        map.setVisibleMapRect(polyline->boundingMapRect(), false, QMarginsF(10, 10, 101, 10));
        draw();
        first = double(timer.nsecsElapsed()) / 1e9;
        if (!hasTrackColour(frame))
            break;
        // Panning: the centre moves by a fifth of the view a frame, right and back, so the track stays in view.
        for (int i = 0; i < 30; ++i) {
            const QPointF to = QPointF(map.width() / 2.0, map.height() / 2.0) + QPointF(i % 2 ? -128 : 128, 0);
            timer.restart();
            map.setCenterCoordinate(map.convertPoint(to), false);
            draw();
            pans.push_back(double(timer.nsecsElapsed()) / 1e9);
            everyPanShowsTheTrack = everyPanShowsTheTrack && hasTrackColour(frame);
        }
    }
    if (!benchsummary::check(state, !pans.empty(), "the track is not in the first frame")
        || !benchsummary::check(state, everyPanShowsTheTrack, "a pan frame does not show the track"))
        return;
    const benchsummary::Spread pan = benchsummary::spread(pans);
    if (!benchsummary::checkRounds(state, pan, 30))
        return;
    benchsummary::addRow({"Building that line in the background (map points, thinning for every scale)",
                          benchsummary::formatSpread({build, build, build, 1}, 1e3, "ms"), "", "", ""});
    benchsummary::addRow({"First frame of the setup sheet's map with a 1,000,000-point track",
                          benchsummary::formatSpread({first, first, first, 1}, 1e3, "ms"), "≤ 300 ms", "", "",
                          first <= 0.300});
    benchsummary::addRow({"Pan frames of that map (30 frames)", benchsummary::formatSpread(pan, 1e3, "ms"), "≤ 16 ms",
                          "", "", pan.median <= 0.016});
}
BENCHMARK(BM_TrackMap_MillionPoints)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Library {
    QTemporaryDir dir;
    QString error;
    AssetList photos;

    Library()
    {
        const QString path = dir.filePath(QStringLiteral("Geocoding.photolibrary"));
        if (!PHPhotoLibrary::create(path, &error) || !PHPhotosPreferences::setCurrentLibrary(path, &error))
            return;
        PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
        QStringList identifiers;
        for (int i = 0; i < 10'000; ++i) {
            PHAssetRecord record;
            record.title = QStringLiteral("Photo %1").arg(i);
            record.originalPath = QStringLiteral("/nonexistent/%1.jpg").arg(i);
            record.creationDate = QDateTime::fromSecsSinceEpoch(1'700'000'000 + 3 * i, Qt::UTC);
            if (PHAssetPtr asset = builder.addAsset(record))
                identifiers.append(asset->localIdentifier());
        }
        if (!builder.commit(&error))
            return;
        photos = PhotoLibraryManager::fetchAssetsByLocalIdentifier(identifiers);
    }
};

// A track of a fix every two seconds across the photos' hours.
std::vector<GPXTrack> walkOverThePhotos()
{
    GPXSegment segment;
    for (int i = 0; i <= 16'000; ++i) {
        GPXPoint point(Decimal::fromDouble(47 + i * 1e-5), Decimal::fromDouble(8 + i * 1e-5));
        point.setTimestamp(1'700'000'000 - 10 + 2 * i);
        segment.points.push_back(point);
    }
    segment.beginDate = 1'700'000'000 - 10;
    segment.endDate = 1'700'000'000 - 10 + 32'000;
    segment.hasPointsWithTimestamp = true;
    GPXTrack track;
    track.name = QStringLiteral("Walk");
    track.beginDate = segment.beginDate;
    track.endDate = segment.endDate;
    track.segments = {std::move(segment)};
    return {std::move(track)};
}

void BM_Geocoding_OKToLibraryChange_10000Photos(benchmark::State& state)
{
    static Library library;
    if (!benchsummary::check(state, library.photos.size() == 10'000, "no library of 10,000 photos: " + library.error.toStdString()))
        return;
    const std::vector<GPXTrack> tracks = walkOverThePhotos();
    const GPXValueKeySet keys{GPXValueKey::Latitude, GPXValueKey::Longitude};
    std::vector<double> rounds;
    bool allLocated = true;
    bool oneStep = true;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            MainWindow window;
            auto* content = new QWidget;
            window.setCentralWidget(content);
            window.show();
            QApplication::processEvents();
            // Each round places the photos somewhere new (another offset), from their refetched state.
            const AssetList photos = PhotoLibraryManager::refetchAssets(library.photos);
            const double offset = 2.0 * round;
            QElapsedTimer timer;
            timer.start();
            TrackLogGeocodingViewController::alertRunner() = [](const Alert&) { return 1; };
            TrackLogGeocodingViewController* sheet =
                TrackLogGeocodingViewController::create(photos, tracks, keys, offset);
            sheet->present(content);
            // Until the library reports the change: every photo has the location of its moment.
            const PHAssetPtr last = photos.back();
            bool done = false;
            while (!done && timer.elapsed() < 60'000) {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
                const AssetList now = PhotoLibraryManager::refetchAssets({last});
                done = !now.empty() && now.front()->location()
                    && std::abs(now.front()->location()->latitude - (47 + (3 * 9'999 + 10 + offset) / 2 * 1e-5)) < 1e-6;
            }
            rounds.push_back(double(timer.nsecsElapsed()) / 1e9);
            for (const PHAssetPtr& photo : PhotoLibraryManager::refetchAssets(library.photos))
                allLocated = allLocated && photo->location().has_value();
            // One step: undoing it once leaves nothing to undo, and takes every location away again.
            UndoManager* undo = window.undoManager();
            QApplication::processEvents();
            oneStep = oneStep && undo->canUndo() && undo->undoActionName() == QStringLiteral("Set Location");
            undo->undo();
            oneStep = oneStep && !undo->canUndo();
            QElapsedTimer undoTimer;
            undoTimer.start();
            bool cleared = false;
            while (!cleared && undoTimer.elapsed() < 60'000) {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
                const AssetList now = PhotoLibraryManager::refetchAssets({last});
                cleared = !now.empty() && !now.front()->location();
            }
            oneStep = oneStep && cleared;
        }
    }
    TrackLogGeocodingViewController::alertRunner() = runModalAlert;
    if (!benchsummary::check(state, allLocated && oneStep,
                             allLocated ? "the change was not one undo step" : "not every photo was located"))
        return;
    const benchsummary::Spread seconds = benchsummary::spread(rounds);
    if (!benchsummary::checkRounds(state, seconds, 3))
        return;
    benchsummary::addRow({"Geocoding sheet: from OK to the library change for 10,000 photos (one undo step)",
                          benchsummary::formatSpread(seconds, 1e3, "ms"), "≤ 1 s", "", "", seconds.median <= 1.0});
}
BENCHMARK(BM_Geocoding_OKToLibraryChange_10000Photos)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
