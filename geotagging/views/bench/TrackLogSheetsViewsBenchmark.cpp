// The track-log sheets on screen: the first frame of the setup sheet's map with a million-point track and the
// frames of panning it, the loading sheet reading three files of a million points in all, and from a click on the
// setup sheet's OK to the library change for 10,000 photos (one undo step).
#include "geotagging/bench/GPXBenchFile.h"
#include "geotagging/views/TrackLogGeocodingViewController.h"
#include "geotagging/views/TrackLogLoadingViewControlller.h"
#include "geotagging/views/TrackLogSetupViewController.h"
#include "geotagging/views/TrackLogTrackDisplay.h"

#include "bench/support/BenchSummary.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "platform/maps/MapView.h"
#include "platform/maps/places/PlaceIndex.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

void BM_TrackLogLoadingSheet_ThreeFilesMillionPoints(benchmark::State& state)
{
    const QList<QUrl> files = benchThreeGPXFiles();
    if (!benchsummary::check(state, files.size() == 3, "the three generated GPX files could not be written"))
        return;
    std::vector<double> loads;
    std::vector<double> frames;
    bool delivered = true;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            MainWindow window;
            auto* content = new QWidget;
            window.setCentralWidget(content);
            window.resize(640, 480);
            window.show();
            QApplication::processEvents();
            std::optional<TrackLog> log;
            auto* sheet = new TrackLogLoadingViewControlller(files, [&log](TrackLog read) { log = std::move(read); });
            QElapsedTimer timer;
            timer.start();
            sheet->present(content);
            // The sheet while the files are read: each turn of the main loop draws its window, and a frame is the
            // time from one turn's start to the next one's end.
            QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
            qint64 turn = timer.nsecsElapsed();
            while (!log && timer.elapsed() < 120'000) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                QWidget* shown = QApplication::activeModalWidget();
                (shown ? shown : &window)->render(&frame);
                const qint64 now = timer.nsecsElapsed();
                frames.push_back(double(now - turn) / 1e9);
                turn = now;
            }
            loads.push_back(double(timer.nsecsElapsed()) / 1e9);
            long long points = 0;
            if (log)
                for (const GPXTrack& track : log->tracks)
                    for (const GPXSegment& segment : track.segments)
                        points += (long long)segment.points.size();
            delivered = delivered && log && points == 1'000'000 && log->tracks.size() == 3
                && log->unreadableFiles.isEmpty();
            QApplication::processEvents();
        }
    }
    if (!benchsummary::check(state, delivered, "the sheet did not deliver the three files' million points"))
        return;
    const benchsummary::Spread load = benchsummary::spread(loads);
    if (!benchsummary::checkRounds(state, load, 3))
        return;
    // Responsive: nineteen frames in twenty within the goal; the range shows the longest.
    const benchsummary::Spread frame = benchsummary::spread(frames);
    std::sort(frames.begin(), frames.end());
    const double p95 = frames.empty() ? 0 : frames[frames.size() * 95 / 100];
    benchsummary::addRow({"Loading sheet: three GPX files of 1,000,000 points in all read in the background",
                          benchsummary::formatSpread(load, 1e3, "ms"), "≤ 4 s", "", "", load.median <= 4});
    benchsummary::addRow({"Loading sheet: its frames while the files are read (95th percentile; median and range)",
                          QStringLiteral("%1 ms; ").arg(p95 * 1e3, 0, 'f', 1).toStdString()
                              + benchsummary::formatSpread(frame, 1e3, "ms"),
                          "≤ 16 ms", "", "", p95 <= 0.016});
}
BENCHMARK(BM_TrackLogLoadingSheet_ThreeFilesMillionPoints)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Library {
    QTemporaryDir dir;
    QString error;
    AssetList photos;
    QHash<QString, int> index; // photo → its place in the walk's hours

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
        for (int i = 0; i < identifiers.size(); ++i)
            index.insert(identifiers[i], i);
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

// Hears the library's change of one photo, on the library's notification thread, and wakes the main thread.
class ChangeHeard : public PHPhotoLibraryChangeObserver {
public:
    explicit ChangeHeard(PHAssetPtr photo) : m_photo(std::move(photo)) { }
    void photoLibraryDidChange(const PHChange& change) override
    {
        const auto details = change.changeDetailsForObject(m_photo);
        if (!details || !details->objectAfterChanges() || m_heard.load())
            return;
        m_at = std::chrono::steady_clock::now();
        m_heard = true;
        Dispatch::runOnMain([] { });
    }
    bool heard() const { return m_heard.load(); }
    std::chrono::steady_clock::time_point at() const { return m_at; }

private:
    PHAssetPtr m_photo;
    std::atomic<bool> m_heard{false};
    std::chrono::steady_clock::time_point m_at;
};

// Waits on the main event loop, without spinning, until the change was heard; a minute's guard only.
bool waitUntilHeard(const ChangeHeard& heard)
{
    QElapsedTimer guard;
    guard.start();
    while (!heard.heard() && guard.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return heard.heard();
}

void BM_Geocoding_OKToLibraryChange_10000Photos(benchmark::State& state)
{
    static Library library;
    if (!benchsummary::check(state, library.photos.size() == 10'000, "no library of 10,000 photos: " + library.error.toStdString()))
        return;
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
            // The setup sheet as the user leaves it: the track drawn, the derived location shown, OK enabled, and
            // the bundled places the sheet reads on opening (for the place names the change writes) read: a user
            // looks at the pin on the track for longer than that takes.
            TrackLogSetupViewController* setup = TrackLogSetupViewController::create(photos, walkOverThePhotos(), keys);
            setup->present(content);
            setup->setTimeOffset(offset);
            auto* sheet = window.findChild<QDialog*>(QStringLiteral("TrackLogSetupSheet"));
            QPushButton* ok = sheet ? sheet->findChild<QPushButton*>(QStringLiteral("okButton")) : nullptr;
            QElapsedTimer ready;
            ready.start();
            while (ok && !(ok->isEnabled() && !setup->isGeocoding() && !setup->trackDisplay()->trackPolylines().empty())
                   && ready.elapsed() < 60'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            (void)PlaceIndex::shared();
            if (!benchsummary::check(state, ok && ok->isEnabled(), "the setup sheet did not enable OK"))
                return;
            // One commit writes every photo: hearing one photo's change is hearing the whole change.
            auto heard = std::make_shared<ChangeHeard>(photos.back());
            PhotoLibraryManager::photoLibrary()->registerChangeObserver(heard);
            TrackLogGeocodingViewController::alertRunner() = [](const Alert&) { return 1; };
            const auto start = std::chrono::steady_clock::now();
            QTest::mouseClick(ok, Qt::LeftButton);
            const bool changed = waitUntilHeard(*heard);
            PhotoLibraryManager::photoLibrary()->unregisterChangeObserver(heard.get());
            rounds.push_back(std::chrono::duration<double>(heard->at() - start).count());
            // Every photo has the location of its moment.
            const AssetList now = PhotoLibraryManager::refetchAssets(library.photos);
            allLocated = allLocated && changed && now.size() == photos.size();
            for (const PHAssetPtr& photo : now) {
                const double i = double(library.index.value(photo->localIdentifier(), -1));
                allLocated = allLocated && i >= 0 && photo->location()
                    && std::abs(photo->location()->latitude - (47 + (3 * i + 10 + offset) / 2 * 1e-5)) < 1e-6;
            }
            // One step: undoing it once leaves nothing to undo, and takes every location away again.
            UndoManager* undo = window.undoManager();
            QApplication::processEvents();
            oneStep = oneStep && undo->canUndo() && undo->undoActionName() == QStringLiteral("Set Location");
            auto cleared = std::make_shared<ChangeHeard>(photos.back());
            PhotoLibraryManager::photoLibrary()->registerChangeObserver(cleared);
            undo->undo();
            oneStep = oneStep && !undo->canUndo() && waitUntilHeard(*cleared);
            PhotoLibraryManager::photoLibrary()->unregisterChangeObserver(cleared.get());
            const AssetList after = PhotoLibraryManager::refetchAssets({photos.back()});
            oneStep = oneStep && !after.empty() && !after.front()->location();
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
