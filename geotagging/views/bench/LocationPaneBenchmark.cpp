// The location pane itself, on the main thread, in a 900 × 320 window: 1,000 located photos selected (pins laid out
// and a frame of the pane's map drawn), pan and zoom frames of that map, one keystroke typed into the pane's search
// field until its list shows the places, and the pane's reaction to a selection change.
#include "geotagging/views/LocationControlViewController.h"
#include "geotagging/views/MapSearchField.h"
#include "geotagging/views/MapSearchTableView.h"
#include "geotagging/views/MapSearchWindow.h"
#include "geotagging/views/MapSearchWindowController.h"

#include "bench/support/BenchSummary.h"
#include "platform/maps/MapView.h"
#include "platform/maps/bench/MapFrameChecks.h"
#include "platform/photos/PHAsset.h"
#include "ui/window/MainWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

AssetList locatedPhotos(int count, double latitude)
{
    AssetList photos;
    for (int i = 0; i < count; ++i) {
        PHAssetRecord record;
        record.uuid = QStringLiteral("%1-%2").arg(latitude).arg(i);
        record.title = QStringLiteral("Photo %1").arg(i);
        record.location = PHLocation(latitude + (i % 40) * 0.025, 4 + (i / 40) * 0.16);
        photos.push_back(PHAsset::make(record));
    }
    return photos;
}

// Work the pane queued on the main thread for later in the same turn (not painting).
void runQueuedCalls() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

// The pane in a window of its own, as the main window shows it, with its map's data read.
struct ShownPane {
    MainWindow window;
    LocationControlViewController* pane = new LocationControlViewController(&window);
    QImage frame;
    bool active = false; // the search's list shows only while the field has the active window's focus

    ShownPane()
    {
        window.setCentralWidget(pane->view());
        window.resize(900, 320);
        pane->setAcceptsAssetAttributes(true);
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window, 20000);
        QApplication::processEvents();
        frame = QImage(map()->size(), QImage::Format_ARGB32_Premultiplied);
        map()->setCenterCoordinate({45.5, 6}, false);
        map()->setZoomLevel(8, false);
        // The rounds time frames of the whole map.
        drawUntilLandShows(frame, [this] { draw(); });
    }
    MapView* map() const { return pane->mapView(); }
    void draw() { map()->render(&frame); }
    bool showsLand() const { return ::showsLand(frame); }
    // Red pin heads where the photos are: the frame really drew the pins.
    bool showsPins() const
    {
        if (qEnvironmentVariableIsSet("MORVANE_BENCH_SAVE"))
            frame.save(qEnvironmentVariable("MORVANE_BENCH_SAVE"));
        return redPinSamples(frame) > 200;
    }
    bool showsAll(const AssetList& photos) const
    {
        // The photos' pins and the green target pin.
        return int(pane->assetAnnotations().size()) == int(photos.size()) && pane->hasAssetLocation()
            && int(map()->annotations().size()) == int(photos.size()) + 1;
    }
};

void BM_LocationPane_ThousandPinsLaidOutAndFrame(benchmark::State& state)
{
    ShownPane shown;
    const AssetList photos = locatedPhotos(1000, 45);
    // Selected once so that the map is where the photos are; each round selects them again from no selection (the
    // map stays: they are the photos it showed last).
    shown.pane->setAssets(photos);
    shown.map()->setCenterCoordinate({45.5, 6}, false);
    shown.pane->setAssets(AssetList{});
    runQueuedCalls();
    shown.draw();
    benchsummary::Rounds rounds;
    bool drawn = shown.showsLand();
    for (auto _ : state) {
        {
            auto timed = rounds.time();
            shown.pane->setAssets(photos);
            runQueuedCalls();
            shown.draw();
        }
        state.PauseTiming();
        drawn = drawn && shown.showsAll(photos) && shown.showsPins();
        shown.pane->setAssets(AssetList{});
        runQueuedCalls();
        drawn = drawn && shown.pane->assetAnnotations().isEmpty();
        state.ResumeTiming();
    }
    benchsummary::check(state, drawn, "the pane's frame did not show the 1,000 pins over the land");
    benchsummary::addRow({"Location pane: 1,000 located photos selected, pins laid out and a frame drawn",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 16 ms", "", "",
                          rounds.spread().median <= 16e-3});
}
BENCHMARK(BM_LocationPane_ThousandPinsLaidOutAndFrame)->Unit(benchmark::kMillisecond);

void BM_LocationPane_PanAndZoomFrame(benchmark::State& state)
{
    ShownPane shown;
    const AssetList photos = locatedPhotos(1000, 45);
    shown.pane->setAssets(photos);
    shown.map()->setCenterCoordinate({45.5, 6}, false);
    runQueuedCalls();
    shown.draw();
    benchsummary::Rounds rounds;
    int step = 0;
    bool moved = shown.showsAll(photos) && shown.showsPins();
    for (auto _ : state) {
        const Coordinate before = shown.map()->centerCoordinate();
        {
            auto timed = rounds.time();
            const Coordinate c = shown.map()->centerCoordinate();
            shown.map()->setCenterCoordinate({c.latitude, c.longitude + (step % 2 ? 0.02 : -0.02)}, false);
            shown.map()->setZoomLevel(8 + (step % 4) * 0.25, false);
            runQueuedCalls();
            shown.draw();
        }
        moved = moved && !(shown.map()->centerCoordinate() == before) && (step % 64 || shown.showsPins());
        ++step;
    }
    benchsummary::check(state, moved && shown.showsAll(photos), "the pane's map did not move with its pins");
    benchsummary::addRow({"Location pane with 1,000 located photos selected: one pan and zoom frame",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 16 ms", "", "",
                          rounds.spread().median <= 16e-3});
}
BENCHMARK(BM_LocationPane_PanAndZoomFrame)->Unit(benchmark::kMillisecond);

void BM_LocationPane_SearchKeystroke(benchmark::State& state)
{
    ShownPane shown;
    shown.map()->setZoomLevel(4, false);
    auto* field = shown.window.findChild<MapSearchField*>(QStringLiteral("searchField"));
    MapSearchWindowController* search = shown.pane->mapSearchWindowController();
    if (!benchsummary::check(state, shown.active && field && search, "the pane has no search field in an active window"))
        return;
    field->setFocus();
    QAbstractItemModel* rows = search->window()->tableView()->model();
    int lists = 0;
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&lists] { ++lists; });
    const auto waitForList = [&](int before) {
        QElapsedTimer waited;
        waited.start();
        while (lists == before && waited.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents);
        return lists > before;
    };
    // "Pa" typed first; each round types "r" or deletes it, and lasts until the list shows that search's places.
    QTest::keyClicks(field, QStringLiteral("Pa"));
    bool answered = waitForList(0);
    benchsummary::Rounds rounds;
    int round = 0;
    for (auto _ : state) {
        const int before = lists;
        {
            auto timed = rounds.time();
            if (round % 2 == 0)
                QTest::keyClick(field, Qt::Key_R);
            else
                QTest::keyClick(field, Qt::Key_Backspace);
            answered = waitForList(before) && answered;
        }
        bool paris = false;
        for (int row = 0; row < rows->rowCount(); ++row)
            paris = paris || rows->index(row, 0).data().toString() == QStringLiteral("Paris");
        answered = answered && paris && search->isPopupVisible()
            && field->text() == (round % 2 == 0 ? QStringLiteral("Par") : QStringLiteral("Pa"));
        ++round;
    }
    benchsummary::check(state, answered, "a keystroke's search did not list Paris in the pane's popup");
    benchsummary::addRow({"Location pane: one keystroke in the search field until its list shows the bundled places",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 50 ms", "", "",
                          rounds.spread().median <= 50e-3});
}
BENCHMARK(BM_LocationPane_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_LocationPaneSelectionChange(benchmark::State& state)
{
    ShownPane shown;
    const AssetList first = locatedPhotos(1000, 45);
    const AssetList second = locatedPhotos(1000, 52);
    benchsummary::Rounds rounds;
    bool shownAll = true;
    int round = 0;
    for (auto _ : state) {
        const AssetList& photos = round++ % 2 ? second : first;
        {
            // What the pane does on the main thread for the new selection: the pins rebuilt, the fit rule run and
            // the work it queued for this turn; the frame is drawn outside the timing.
            auto timed = rounds.time();
            shown.pane->setAssets(photos);
            runQueuedCalls();
        }
        state.PauseTiming();
        shown.draw();
        state.ResumeTiming();
        shownAll = shownAll && shown.showsAll(photos)
            && shown.pane->assetAnnotations().contains(photos.front()->localIdentifier());
    }
    benchsummary::check(state, shownAll, "the pane did not show the 1,000 pins");
    benchsummary::addRow({"Location pane: selection change of 1,000 located photos (main thread)",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 10 ms", "", "",
                          rounds.spread().median <= 10e-3});
}
BENCHMARK(BM_LocationPaneSelectionChange)->Unit(benchmark::kMillisecond);

} // namespace
