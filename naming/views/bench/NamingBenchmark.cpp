// The batch title change over a library of 10,000 photos with dates and camera data: the sheet's preview after one
// typed character (a batch of 100 photos, the whole batch computed again as OK would write it), the titles of all
// 10,000 photos for a date, counter and camera format, and OK on 10,000 photos until the library has the titles.
#include "naming/views/RenameViewController.h"

#include "bench/support/BenchSummary.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "naming/AssetTokenFactory.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// The expected texts further down are tied to this number: the last photo has index 9999, so its
// counter reads "10000" and its camera is "Model 0", since 9999 % 3 is 0. Another value needs
// those literals changed as well.
constexpr int kPhotos = 10000;
// Must not exceed kPhotos, because the preview's batch is cut from the front of the fixture's list
// by iterator.
constexpr int kPreviewBatch = 100;

// One library shared by the three benchmarks. The preview's check counts on the first photo still
// being titled "photo 0" as set here, while the OK benchmark writes new titles to the same
// library, so the order of registration matters.
struct Fixture {
    QTemporaryDir dir;
    AssetList photos;
    bool ready = false;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Naming.photolibrary"));
        PHPhotoLibrary::create(path);
        // The preference has to name the new library before PhotoLibraryManager is asked for its
        // library on the next line, or the builder could fill a different one.
        PHPhotosPreferences::setCurrentLibrary(path);
        PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
        QStringList ids;
        const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc());
        for (int i = 0; i < kPhotos; ++i) {
            PHAssetRecord record;
            record.title = QStringLiteral("photo %1").arg(i);
            record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
            record.originalPath = QStringLiteral("/nonexistent/naming%1.jpg").arg(i);
            // Photos are ten minutes apart. The last lies 9999 * 600 = 5,999,400 seconds after the
            // start, on 9 July 2024 at 18:30 UTC, so the whole library stays within 2024 and the
            // title check can rely on that year.
            record.creationDate = start.addSecs(qint64(i) * 600);
            record.extended.cameraMake = QStringLiteral("Maker");
            record.extended.cameraModel = QStringLiteral("Model %1").arg(i % 3);
            const PHAssetPtr photo = builder.addAsset(record);
            // A record that yields no asset is left out here. The list then comes up short and
            // `ready` stays false.
            if (photo)
                ids.append(photo->localIdentifier());
        }
        builder.commit();
        photos = PhotoLibraryManager::fetchAssetsByLocalIdentifier(ids);
        ready = int(photos.size()) == kPhotos;
    }
    // Built on the first call and kept until the program exits, so the cost of making the library
    // falls before a benchmark's timed loop and is paid once.
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }
};

// Looks at the front task alone, and an empty list counts as idle too. Idleness therefore also
// holds before a write has started, which is why the OK benchmark asks for the written title as
// well.
bool libraryIsIdle()
{
    const auto& tasks = PhotoLibraryTask::tasks();
    return tasks.empty() || tasks.front()->isReady();
}

// Runs the main loop until the condition holds, without the sleeps of a test's wait, which would be timed too.
bool pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer guard;
    guard.start();
    // The condition is tested before events are processed, so one that already holds returns at
    // once without running the loop.
    while (!done()) {
        // Gives up after 120,000 ms, two minutes. The limit is checked between passes of the event
        // loop, so it can't interrupt a handler that blocks.
        if (guard.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void BM_PreviewAfterOneKeystroke(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    if (!benchsummary::check(state, fixture.ready, "the library of 10,000 photos could not be made"))
        return;
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.plist")));
    // 1 is RenameMode::findReplace. It is stored before the controller is constructed with these
    // defaults.
    defaults.setObject(qint64(1), QStringLiteral("rename.mode"));
    const AssetList batch(fixture.photos.begin(), fixture.photos.begin() + kPreviewBatch);
    QWidget window;
    window.resize(700, 400);
    window.show();
    RenameViewController sheet(batch, nullptr, &defaults);
    sheet.presentAsSheet(&window, nullptr, {});
    QLineEdit* find = sheet.view()->findChild<QLineEdit*>(QStringLiteral("findField"));
    QLabel* sample = sheet.view()->findChild<QLabel*>(QStringLiteral("modifiedSampleLabel"));
    find->setFocus();
    // The controller starts out waiting for its first sample name. Letting that one arrive here
    // keeps it out of the first timed round.
    pumpUntil([&] { return !sheet.waitingForSampleName(); });
    sheet.findReplaceStringTask().setReplaceString(QStringLiteral("X"));
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        {
            // `timed` lives only in this block, so the text check and the backspace below are not
            // part of the measured span.
            auto timed = rounds.time();
            QTest::keyClicks(find, QStringLiteral("o"));
            // If the wait ended while the label still showed the old title, the text comparison
            // below would stop the benchmark, so a stale preview can't pass as a fast one.
            if (!pumpUntil([&] { return !sheet.waitingForSampleName(); }))
                return benchsummary::fail(state, "the preview did not come");
        }
        state.PauseTiming();
        // "photo 0" with every "o" replaced: the typed character reached the task and the sample.
        if (!benchsummary::check(state, sample->text() == QLatin1String("phXtX 0")
                                             && sheet.findReplaceStringTask().findString() == QLatin1String("o"),
                                     "the preview showed " + sample->text().toStdString()))
            return;
        // Empties the find field again, so the next round also types its "o" into an empty field.
        // The wait lets this second preview finish before timing resumes.
        QTest::keyClick(find, Qt::Key_Backspace);
        pumpUntil([&] { return !sheet.waitingForSampleName(); });
        state.ResumeTiming();
    }
    benchsummary::addTimeRow("Change titles preview after one keystroke, batch of 100 photos", rounds.spread(), 2e-3);
}
BENCHMARK(BM_PreviewAfterOneKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

// Calls the title computation directly, with no sheet, event loop or library write, so the time is
// that of building the titles.
void BM_ComputeTitlesTenThousand(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    if (!benchsummary::check(state, fixture.ready, "the library of 10,000 photos could not be made"))
        return;
    TextTokenStringTask task;
    // With dates taken in UTC, the first photo becomes "2024-05-01 00001 Model 0" and the last
    // "2024-07-09 10000 Model 0".
    task.setFormat({AssetTokenFactory::makeToken(QStringLiteral("creationYear"), QStringLiteral("yyyy")),
                    QStringLiteral("-"),
                    AssetTokenFactory::makeToken(QStringLiteral("creationMonth"), QStringLiteral("MM")),
                    QStringLiteral("-"), AssetTokenFactory::makeToken(QStringLiteral("creationDay"), QStringLiteral("dd")),
                    QStringLiteral(" "), AssetTokenFactory::makeToken(QStringLiteral("counter"), QStringLiteral("00000")),
                    QStringLiteral(" "), AssetTokenFactory::makeToken(QStringLiteral("cameraModel"))});
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        BatchTitleComputation::Titles titles;
        {
            auto timed = rounds.time();
            titles = BatchTitleComputation::computeTitles(task, fixture.photos);
        }
        state.PauseTiming();
        // The last photo is the telling one: its counter reaches 10000 only if the photos were
        // numbered one by one in list order.
        const auto last = titles.find(fixture.photos.back());
        if (!benchsummary::check(state, titles.size() == size_t(kPhotos) && last != titles.end()
                                             && last->second.endsWith(QStringLiteral(" 10000 Model 0"))
                                             && last->second.startsWith(QStringLiteral("2024-")),
                                     "wrong titles"))
            return;
        state.ResumeTiming();
    }
    benchsummary::addTimeRow("computeTitles, 10,000 photos, date + counter + camera format", rounds.spread(), 0.2);
}
BENCHMARK(BM_ComputeTitlesTenThousand)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OkOnTenThousand(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    if (!benchsummary::check(state, fixture.ready, "the library of 10,000 photos could not be made"))
        return;
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.plist")));
    QWidget window;
    window.resize(700, 400);
    window.show();
    benchsummary::Rounds rounds;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round writes a different title, such as "Round 1 10000" and then "Round 2 10000".
        // With a fixed prefix, the titles left by the previous round would satisfy `written`
        // straight away.
        const QString prefix = QStringLiteral("Round %1 ").arg(++round);
        auto sheet = std::make_unique<RenameViewController>(fixture.photos, nullptr, &defaults);
        sheet->textTokenStringTask().setFormat(
            {prefix, AssetTokenFactory::makeToken(QStringLiteral("counter"), QStringLiteral("00000"))});
        sheet->presentAsSheet(&window, nullptr, {});
        QPushButton* ok = sheet->view()->findChild<QPushButton*>(QStringLiteral("okButton"));
        // The sample's own computation is finished before timing starts, so the round measures the
        // click on OK and what follows from it.
        pumpUntil([&] { return !sheet->waitingForSampleName(); });
        const QString expected = prefix + QStringLiteral("10000");
        // Fetches the last photo from the library anew on each call instead of reading the
        // fixture's list, which was fetched before the change.
        const auto written = [&] {
            const AssetList last = PhotoLibraryManager::fetchAssetsByLocalIdentifier({fixture.photos.back()->localIdentifier()});
            return !last.empty() && last.front()->title() == expected;
        };
        state.ResumeTiming();
        {
            auto timed = rounds.time();
            QTest::mouseClick(ok, Qt::LeftButton);
            // The idle test comes first and short-circuits, so the fetch in `written` is skipped
            // on passes where the library is still busy.
            if (!pumpUntil([&] { return libraryIsIdle() && written(); }))
                return benchsummary::fail(state, "the titles did not reach the library");
        }
        state.PauseTiming();
        // The wait has proved the last title; this checks the other end of the batch, for example
        // "Round 1 00001".
        const AssetList first = PhotoLibraryManager::fetchAssetsByLocalIdentifier({fixture.photos.front()->localIdentifier()});
        if (!benchsummary::check(state, !first.empty() && first.front()->title() == prefix + QStringLiteral("00001"),
                                     "wrong first title"))
            return;
        // Destroys the sheet while the timing is paused, before the next round builds its own.
        sheet.reset();
        state.ResumeTiming();
    }
    benchsummary::addTimeRow("Change titles OK on 10,000 photos until the library has them", rounds.spread(), 1.0);
}
BENCHMARK(BM_OkOnTenThousand)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
