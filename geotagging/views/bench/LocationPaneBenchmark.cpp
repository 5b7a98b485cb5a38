// The location pane's reaction to a selection change, on the main thread: 1,000 located photos selected, then
// another 1,000 far away (the pins rebuilt and the fit rule run; the frame is drawn outside the timing).
#include "geotagging/views/LocationControlViewController.h"

#include "bench/support/BenchSummary.h"
#include "platform/photos/PHAsset.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

AssetList locatedPhotos(int count, double latitude)
{
    AssetList photos;
    for (int i = 0; i < count; ++i) {
        PHAssetRecord record;
        record.uuid = QStringLiteral("%1-%2").arg(latitude).arg(i);
        record.title = QStringLiteral("Photo %1").arg(i);
        record.location = PHLocation(latitude + (i % 40) * 0.01, 4 + (i / 40) * 0.01);
        photos.push_back(PHAsset::make(record));
    }
    return photos;
}

void BM_LocationPaneSelectionChange(benchmark::State& state)
{
    MainWindow window;
    auto* pane = new LocationControlViewController(&window);
    window.setCentralWidget(pane->view());
    window.resize(900, 320);
    pane->setAcceptsAssetAttributes(true);
    window.show();
    QApplication::processEvents();
    const AssetList first = locatedPhotos(1000, 45);
    const AssetList second = locatedPhotos(1000, 52);
    QImage frame(pane->view()->size(), QImage::Format_ARGB32_Premultiplied);
    benchsummary::Rounds rounds;
    bool shown = true;
    int round = 0;
    for (auto _ : state) {
        const AssetList& photos = round++ % 2 ? second : first;
        {
            auto timed = rounds.time();
            pane->setAssets(photos);
        }
        state.PauseTiming();
        pane->view()->render(&frame);
        state.ResumeTiming();
        shown = shown && pane->assetAnnotations().size() == 1000 && pane->hasAssetLocation()
            && pane->mapView()->annotations().size() == 1001;
    }
    benchsummary::check(state, shown, "the pane did not show the 1,000 pins");
    benchsummary::addRow({"Location pane: selection change of 1,000 located photos (main thread)",
                          benchsummary::formatSpread(rounds.spread(), 1e3, "ms"), "≤ 10 ms", "", "",
                          shown && rounds.spread().median <= 10e-3});
}
BENCHMARK(BM_LocationPaneSelectionChange)->Unit(benchmark::kMillisecond);

} // namespace
