// Opening the keyword window over a library of 5,000 keywords: the window made, every keyword fetched, sorted by
// title and put in the table, and the window shown. Checked: the table holds every keyword, sorted.
#include "keywords/views/window/KeywordWindowController.h"

#include "bench/support/BenchSummary.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"

#include <QApplication>
#include <QCollator>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kKeywordCount = 5000;

// Builds the library in a temporary folder that lasts as long as the fixture. If a step fails,
// ready stays false and error goes into the benchmark's message.
struct Fixture {
    QTemporaryDir dir;
    QString error;
    bool ready = false;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Keywords.photolibrary"));
        if (!PHPhotoLibrary::create(path, &error) || !PHPhotosPreferences::setCurrentLibrary(path, &error))
            return;
        PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
        // Created out of title order, so the window has sorting to do.
        for (int i = 0; i < kKeywordCount; ++i) {
            // 7919 shares no factor with 5000, so each number from 0 to 4999 comes up once, in
            // mixed order: i = 0, 1, 2 give 0, 2919, 838. The largest product, about 39.6 million,
            // fits an int.
            const int n = (i * 7919) % kKeywordCount;
            // Numbers 0 to 25 get the shortcuts a to z, so no two keywords share one.
            builder.addKeyword(QStringLiteral("keyword %1").arg(n),
                               n < 26 ? std::optional<QString>(QString(QChar(char16_t(u'a' + n)))) : std::nullopt);
        }
        ready = builder.commit(&error);
    }
};

void BM_OpenKeywordWindowWith5000Keywords(benchmark::State& state)
{
    // Static, so the library is built once and outside the measured rounds.
    static Fixture fixture;
    if (!benchsummary::check(state, fixture.ready, ("no benchmark library: " + fixture.error).toStdString()))
        return;
    bool ok = true;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        // A new controller each round, because a second showWindow() on the same one would skip
        // loading.
        KeywordWindowController controller;
        {
            auto timed = rounds.time();
            controller.showWindow();
            // Inside the timed part, so the events that showing the window has queued are measured
            // too.
            QApplication::processEvents();
        }
        state.PauseTiming();
        QTableWidget* table = controller.tableView();
        // Row 10 tells numeric order from plain text order, which would put "keyword 10" at row 2,
        // right after "keyword 1". One bad round keeps ok false to the end.
        ok = ok && table && table->rowCount() == kKeywordCount
            && table->item(0, 0)->text() == QStringLiteral("keyword 0")
            && table->item(kKeywordCount - 1, 0)->text() == QStringLiteral("keyword %1").arg(kKeywordCount - 1)
            && table->item(10, 0)->text() == QStringLiteral("keyword 10");
        state.ResumeTiming();
    }
    if (!benchsummary::check(state, ok, "the table did not hold every keyword in title order"))
        return;
    benchsummary::addTimeRow("Keyword window over 5,000 keywords: open until shown", rounds.spread(), 150e-3);
}
BENCHMARK(BM_OpenKeywordWindowWith5000Keywords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

} // namespace
