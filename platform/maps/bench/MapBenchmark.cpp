// The map with 1,000 photo pins in a 900 × 300 view: laying the pins out and drawing a frame; a frame while panning
// and zooming; and one keystroke of a place search over the bundled places.
#include "platform/maps/MapView.h"
#include "platform/maps/bench/MapFrameChecks.h"
#include "platform/maps/places/PlaceIndex.h"

#include "bench/support/BenchSummary.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

std::vector<PinAnnotationPtr> thousandPins()
{
    std::vector<PinAnnotationPtr> pins;
    for (int i = 0; i < 1000; ++i) {
        auto pin = std::make_shared<PinAnnotation>();
        pin->title = QStringLiteral("Photo %1").arg(i);
        // The integer division starts a new column every 40 pins: pin 41 lies at 46.1, 4.2. The
        // grid spans latitudes 46 to 49.9 and longitudes 4 to 8.8, around the centre that Map
        // sets.
        pin->setCoordinate({46 + (i % 40) * 0.1, 4 + (i / 40) * 0.2});
        pin->canShowCallout = true;
        pins.push_back(pin);
    }
    return pins;
}

struct Map {
    MapView view;
    QImage image{900, 300, QImage::Format_ARGB32_Premultiplied};
    Map()
    {
        // View and image share one size, so a rendered frame fills the image and the sample
        // thresholds fit it.
        view.resize(image.size());
        view.show();
        view.setCenterCoordinate({48, 6.5}, false);
        view.setZoomLevel(6, false);
        // The rounds time frames of the whole map.
        drawUntilLandShows(image, [this] { frame(); });
    }
    // The leading :: reaches the free function, which this member's name would otherwise hide.
    bool showsLand() const { return ::showsLand(image); }
    void frame() { view.render(&image); }
    // Whether the frame shows red pin heads where the pins are: the work really drew them.
    bool showsPins()
    {
        // With the variable set, each frame checked here is written to the path it holds, over the
        // one before.
        if (qEnvironmentVariableIsSet("MORVANE_BENCH_SAVE"))
            image.save(qEnvironmentVariable("MORVANE_BENCH_SAVE"));
        // Every second pixel is sampled both ways, so 500 samples stand for about 2,000 red pixels
        // of the image's 270,000.
        return redPinSamples(image) > 500;
    }
};

void BM_MapThousandPinsLayoutAndFrame(benchmark::State& state)
{
    Map map;
    const std::vector<PinAnnotationPtr> pins = thousandPins();
    map.frame(); // the map data is read once, before any round
    benchsummary::Rounds rounds;
    bool drawn = true;
    for (auto _ : state) {
        {
            // The inner block ends the life of the timer before the checks below begin.
            auto timed = rounds.time();
            map.view.addAnnotations(pins);
            map.view.showAnnotations(pins, false);
            map.frame();
        }
        // Counting samples and taking the pins off again stay out of the library's timing too. The
        // removal lets the next round add its pins to an empty map, as the first one did.
        state.PauseTiming();
        drawn = drawn && map.view.annotations().size() == 1000 && map.showsPins() && map.showsLand();
        map.view.removeAnnotations(pins);
        state.ResumeTiming();
    }
    benchsummary::check(state, drawn, "the frame did not show the pins over the land");
    // The rounds are in seconds: 1e3 turns them into milliseconds for the row, and the limit of 16
    // ms is compared as 16e-3. The median decides, so one slow round does not fail the row, but a
    // frame without pins or land does.
    benchsummary::Row row{"Map: 1,000 pins laid out and a frame drawn",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 16 ms", "", "",
                          drawn && rounds.spread().median <= 16e-3};
    benchsummary::addRow(row);
}
BENCHMARK(BM_MapThousandPinsLayoutAndFrame)->Unit(benchmark::kMillisecond);

void BM_MapPanAndZoomFrame(benchmark::State& state)
{
    Map map;
    const std::vector<PinAnnotationPtr> pins = thousandPins();
    map.view.addAnnotations(pins);
    map.frame();
    benchsummary::Rounds rounds;
    int step = 0;
    bool moved = true;
    for (auto _ : state) {
        const Coordinate before = map.view.centerCoordinate();
        {
            auto timed = rounds.time();
            const Coordinate c = map.view.centerCoordinate();
            // Even steps pan west and odd steps back east by the same 0.05 degrees, so the pins do
            // not drift out of view over many rounds. The zoom runs through 6, 6.25, 6.5 and 6.75,
            // then starts again.
            map.view.setCenterCoordinate({c.latitude, c.longitude + (step % 2 ? 0.05 : -0.05)}, false);
            map.view.setZoomLevel(6 + (step % 4) * 0.25, false);
            map.frame();
        }
        // The movement is checked each round, the pins only in rounds 0, 64, 128 and so on, where
        // step % 64 is zero and the count gets its turn.
        moved = moved && !(map.view.centerCoordinate() == before) && (step % 64 || map.showsPins());
        ++step;
    }
    benchsummary::check(state, moved, "the map did not move");
    benchsummary::addRow({"Map with 1,000 pins: one pan and zoom frame",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 16 ms", "", "",
                          moved && rounds.spread().median <= 16e-3});
}
BENCHMARK(BM_MapPanAndZoomFrame)->Unit(benchmark::kMillisecond);

void BM_PlaceSearchKeystroke(benchmark::State& state)
{
    const std::shared_ptr<const PlaceIndex> index = PlaceIndex::shared();
    // The rounds below dereference the index, so a missing one has to end the benchmark here.
    if (!benchsummary::check(state, index != nullptr, "no bundled places"))
        return;
    const QString queries[] = {QStringLiteral("P"), QStringLiteral("Pa"), QStringLiteral("Par")};
    // Covers latitudes 38 to 58 and longitudes -14 to 26.
    const CoordinateRegion europe{{48, 6}, {20, 40}};
    benchsummary::Rounds rounds;
    bool found = true;
    int i = 0;
    for (auto _ : state) {
        // Outlives the timed block, so the check can read it and freeing it is not part of the
        // round.
        std::vector<Placemark> results;
        {
            auto timed = rounds.time();
            results = index->search(queries[i % 3], europe);
        }
        // Only the third query, "Par", has to bring up Paris; the shorter ones are timed without a
        // look at their results.
        if (i % 3 == 2)
            found = found && std::any_of(results.begin(), results.end(), [](const Placemark& p) { return p.name == "Paris"; });
        ++i;
    }
    benchsummary::check(state, found && index->size() >= 20000,
                        "the search did not find Paris among the bundled places");
    benchsummary::addRow({"Place search over the bundled places: one keystroke",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 50 ms", "", "",
                          found && rounds.spread().median <= 50e-3});
}
BENCHMARK(BM_PlaceSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
