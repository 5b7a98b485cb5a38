// Selecting 10,000 photos: how long until the inspector's fields (title, favourite, rating, keyword tokens) show
// them, on the main thread, in a shown window.

#include "bench/support/BenchSummary.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The library is filled with this many photos, and the same number is reported as the "photos"
// counter.
constexpr int kPhotos = 10000;

// A library of 10,000 photos that the gateway opens: a fifth favourites, every photo "Beach", some "Family", and a
// star rating on a fifth, so the fields show mixed states and faded tokens.
struct InspectorBenchLibrary {
    // Declared first, so it is destroyed last: the library handle goes before the folder that
    // holds its files is removed.
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    QStringList identifiers;

    static InspectorBenchLibrary& shared()
    {
        // Built on the first call, which the benchmark makes before its loop, so filling the
        // library is never part of a timed round.
        static InspectorBenchLibrary instance;
        return instance;
    }

private:
    InspectorBenchLibrary()
    {
        const QString path = dir.filePath(QStringLiteral("Inspector.photolibrary"));
        QString error;
        // The order matters: the library has to exist on disk before it can be made the current
        // one, and the second call is skipped when the first fails.
        if (!PHPhotoLibrary::create(path, &error) || !PHPhotosPreferences::setCurrentLibrary(path, &error)) {
            std::fprintf(stderr, "Cannot make the benchmark library: %s\n", qPrintable(error));
            std::abort();
        }
        library = PhotoLibraryManager::photoLibrary();
        // A fixed seed gives the same favourites, places and keywords on each run. Adding or
        // moving a draw below changes the photos that follow it.
        QRandomGenerator random(11);
        PHLibraryBuilder builder(library);
        const QString beach = builder.addKeyword(QStringLiteral("Beach"));
        const QString family = builder.addKeyword(QStringLiteral("Family"));
        // Entry 0 belongs to "1 Star" and entry 4 to "5 Star", so a draw from 0 to 4 is a valid
        // index.
        QStringList stars;
        for (int rating = 1; rating <= 5; ++rating)
            stars.append(builder.addKeyword(QStringLiteral("%1 Star").arg(rating)));
        const QDateTime start(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < kPhotos; ++i) {
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/IMG_%1.JPG").arg(i);
            // Padded to five digits: photo 42 is named IMG_00042.JPG, while its path ends in
            // IMG_42.JPG.
            record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
            record.creationDate = start.addSecs(qint64(i) * 600);
            record.pixelWidth = 4000;
            record.pixelHeight = 3000;
            record.favorite = random.bounded(5) == 0;
            if (random.bounded(10) < 3)
                record.location = PHLocation(random.bounded(180.0) - 90, random.bounded(360.0) - 180);
            const auto asset = builder.addAsset(record);
            if (!asset) {
                std::fprintf(stderr, "Cannot add a photo: %s\n", qPrintable(builder.lastError()));
                std::abort();
            }
            QStringList keywords{beach};
            if (random.bounded(10) == 0)
                keywords.append(family);
            if (random.bounded(5) == 0)
                keywords.append(stars[int(random.bounded(5))]);
            builder.addKeywordsToAsset(asset->localIdentifier(), keywords);
            identifiers.append(asset->localIdentifier());
        }
        if (!builder.commit(&error)) {
            std::fprintf(stderr, "Cannot fill the benchmark library: %s\n", qPrintable(error));
            std::abort();
        }
    }
};

// One window and one inspector serve all rounds. A round clears the inspector and refetches the
// photos with the clock paused, then times the span from setAssets() until the events it posted
// have been delivered.
void BM_InspectorSelectTenThousand(benchmark::State& state)
{
    InspectorBenchLibrary& bench = InspectorBenchLibrary::shared();
    MainWindow window;
    auto* inspector = new InspectorViewController(&window);
    window.setCentralWidget(inspector->view());
    window.resize(300, 900);
    window.show();
    QApplication::processEvents();
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        // Each round gets the viewer's objects afresh and an inspector that shows nothing.
        state.PauseTiming();
        // Clearing and then draining the event queue keeps work left from the previous round out
        // of the next measurement.
        inspector->setAssets(std::nullopt);
        QApplication::processEvents();
        const AssetList selection = PhotoLibraryManager::fetchAssetsByLocalIdentifier(bench.identifiers);
        state.ResumeTiming();
        {
            // Held until the closing brace, so the check of the fields below is outside this
            // measurement.
            auto timed = rounds.time();
            inspector->setAssets(selection);
            // Delivers what setAssets() posted, without waiting for new window system events as a
            // full event loop pass might.
            QApplication::sendPostedEvents();
        }
        const KeywordTokenFieldController* keywords = inspector->keywordTokenFieldController();
        // About one photo in five is a favourite, so the mixed selection must read as false, not
        // as no value. Of the seven keywords on offer at least three must show.
        benchsummary::check(state, inspector->isFavorite() == std::optional<bool>(false) && keywords->keywordTitles()
            && keywords->keywordTitles()->size() >= 3, "the fields were not filled");
    }
    state.counters["photos"] = double(kPhotos);
    benchsummary::addTimeRow("Inspector: select 10,000 photos, fields ready", rounds.spread(), 100e-3);
}
BENCHMARK(BM_InspectorSelectTenThousand)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
