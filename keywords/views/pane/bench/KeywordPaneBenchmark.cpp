// The palette pane's button states for 10,000 selected photos and a palette of 30 keywords: the counting off the
// main thread, and applying the counts to the buttons on it. Each photo carries every third keyword, so the counts
// and the states are known beforehand and checked after every round.
#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/views/pane/KeywordControlViewController.h"
#include "keywords/views/pane/KeywordCounting.h"
#include "keywords/views/pane/KeywordPaletteButton.h"
#include "keywords/views/pane/KeywordPaletteKeywordViewItem.h"

#include "bench/support/BenchSummary.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/testing/EventPump.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotoCount = 10000;
constexpr int kKeywordCount = 30;

// Two digits with a leading zero: 7 becomes "palette keyword 07".
QString keywordTitle(int j) { return QStringLiteral("palette keyword %1").arg(j, 2, 10, QLatin1Char('0')); }

// Photo i carries keyword j when (i + j) is a multiple of 3.
qsizetype expectedCount(int j)
{
    // Counted by the same rule that hands out the keywords below: 3,334 for j = 0 (photos 0, 3, up
    // to 9,999) and 3,333 for j = 1 (photos 2, 5, up to 9,998).
    qsizetype count = 0;
    for (int i = 0; i < kPhotoCount; ++i)
        count += (i + j) % 3 == 0;
    return count;
}

// A library of photos with known keywords and one stored palette, built in the constructor. A
// failing step ends the building early, and ready() tells the benchmarks whether it came through
// to the end.
struct Fixture {
    QTemporaryDir dir;
    AssetList photos;
    QString error;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Palette.photolibrary"));
        // The new library is made current before photoLibrary() is asked below, so that the
        // builder writes into it.
        if (!PHPhotoLibrary::create(path, &error) || !PHPhotosPreferences::setCurrentLibrary(path, &error))
            return;
        PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
        QStringList keywordIds;
        for (int j = 0; j < kKeywordCount; ++j)
            keywordIds.append(builder.addKeyword(keywordTitle(j)));
        QStringList photoIds;
        for (int i = 0; i < kPhotoCount; ++i) {
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/palette%1.jpg").arg(i);
            const PHAssetPtr photo = builder.addAsset(record);
            if (!photo)
                return;
            QStringList carried;
            // The remainder rule gives each photo exactly ten of the 30 keywords; photo 1 gets 2,
            // 5 and so on up to 29.
            for (int j = 0; j < kKeywordCount; ++j)
                if ((i + j) % 3 == 0)
                    carried.append(keywordIds[j]);
            builder.addKeywordsToAsset(photo->localIdentifier(), carried);
            photoIds.append(photo->localIdentifier());
        }
        if (!builder.commit(&error))
            return;
        // Fetched only once the commit has succeeded; a failed commit leaves the list empty.
        photos = PhotoLibraryManager::fetchAssetsByLocalIdentifier(photoIds);
        // The lambda keeps this, so the fixture has to stay alive as long as palettes are read or
        // saved; instance() holds it until the program ends.
        KeywordPaletteManager::shared().setApplicationSupportURLProvider([this] { return std::optional(dir.path()); });
        auto palette = std::make_shared<KeywordPalette>();
        palette->setName(QStringLiteral("Thirty"));
        QStringList titles;
        for (int j = 0; j < kKeywordCount; ++j)
            titles.append(keywordTitle(j));
        palette->setKeywords(titles);
        if (!KeywordPaletteManager::shared().savePalettes({palette}))
            error = QStringLiteral("the palettes could not be saved");
    }

    // The size check is needed besides the error: a photo the builder refuses ends the constructor
    // without an error text, and the list is then empty.
    bool ready() const { return error.isEmpty() && photos.size() == size_t(kPhotoCount); }

    // Built on the first call and shared by both benchmarks, so the library is set up once and
    // outside their loops.
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }
};

bool countsAreRight(const QHash<QString, qsizetype>& counts)
{
    // A missing title reads as 0, which no keyword expects; the size check then rules out titles
    // beyond the 30.
    for (int j = 0; j < kKeywordCount; ++j)
        if (counts.value(keywordTitle(j)) != expectedCount(j))
            return false;
    return counts.size() == kKeywordCount;
}

void BM_PaletteCountsFor10000Photos(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    if (!benchsummary::check(state, fixture.ready(), ("no benchmark library: " + fixture.error).toStdString()))
        return;
    bool ok = true;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        QHash<QString, qsizetype> counts;
        {
            // The inner block ends the timed span before the check, which itself walks 30 times
            // over 10,000 photo numbers.
            auto timed = rounds.time();
            counts = countKeywordTitles(fixture.photos);
        }
        ok = ok && countsAreRight(counts);
    }
    if (!benchsummary::check(state, ok, "the counts were wrong"))
        return;
    benchsummary::addTimeRow("Palette pane: counting 30 keywords over 10,000 selected photos (off the main thread)",
                             rounds.spread(), 50e-3);
}
BENCHMARK(BM_PaletteCountsFor10000Photos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

void BM_PaletteApplyCounts(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    if (!benchsummary::check(state, fixture.ready(), ("no benchmark library: " + fixture.error).toStdString()))
        return;
    KeywordControlViewController pane;
    pane.view()->resize(1400, 110);
    pane.view()->show();
    pane.setAcceptsAssetAttributes(true);
    pane.setAssets(fixture.photos);
    // The pane counts in the background after setAssets(). Waiting for the first applied count
    // keeps it from landing inside the timed rounds.
    if (!benchsummary::check(state, pumpUntil([&] { return pane.appliedCountCount() > 0; }, 60000)
                                        && pane.keywordItems().size() == size_t(kKeywordCount),
                             "the pane did not show the palette's counts"))
        return;
    const QHash<QString, qsizetype> counts = pane.keywordCounts();
    // Alternating between no counts and the real ones, so every round changes every button.
    const QHash<QString, qsizetype> none;
    bool ok = countsAreRight(counts);
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        state.PauseTiming();
        pane.applyKeywordCounts(none);
        state.ResumeTiming();
        {
            auto timed = rounds.time();
            pane.applyKeywordCounts(counts);
        }
        state.PauseTiming();
        // 3,333 or 3,334 of the 10,000 photos carry each keyword, so every button has to be Mixed
        // here; after one failure ok stays false.
        for (int j = 0; j < kKeywordCount; ++j) {
            const KeywordState want = expectedCount(j) == kPhotoCount ? KeywordState::On : KeywordState::Mixed;
            ok = ok && pane.keywordItems().at(size_t(j))->keywordButton()->keywordState() == want;
        }
        state.ResumeTiming();
    }
    if (!benchsummary::check(state, ok, "the buttons did not show the counts"))
        return;
    benchsummary::addTimeRow("Palette pane: applying the counts of 10,000 photos to 30 buttons (main thread)",
                             rounds.spread(), 2e-3);
}
BENCHMARK(BM_PaletteApplyCounts)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);

} // namespace
