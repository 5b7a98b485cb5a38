// The list at 100,000 photos, offscreen, in a 1600 × 1000 viewport with the thumbnails on disk. Each row checks
// what it measured: the rows painted, the photos watched, the reads a change cost.

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/list/PhotoListTableView.h"
#include "itemviews/list/PhotoListThumbnails.h"
#include "itemviews/list/PhotoListViewController.h"

#include "library/AssetKeywordObserverRegistry.h"
#include "library/CollectionAssetCollection.h"
#include "library/bench/CollectionBenchLibrary.h"
#include "platform/photos/PHFetchResultChangeDetails.h"

#include "bench/support/BenchSummary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace {

using Model = AssetCollectionItemModel;

// Both the paint figures and the lower bounds on visible rows below depend on this size: a shorter
// viewport would show fewer rows and fail the checks.
constexpr QSize kViewport(1600, 1000);

// Every photo of the benchmark library gets a small rendition on disk (links to a few pictures), so requests are
// served from the thumbnail folder. The grid's benchmark makes the same folder; whichever runs first fills it.
void fillThumbnailFolder(const CollectionBenchLibrary& bench)
{
    const QString folder = bench.library->thumbnailsPath();
    const QString marker = folder + QStringLiteral("/.grid-bench");
    // The marker is written last, so a fill that was cut short is done again from the start on the
    // next run.
    if (QFile::exists(marker))
        return;
    QStringList pictures;
    for (int i = 0; i < 12; ++i) {
        QImage image(256, 192, QImage::Format_RGB32);
        QPainter painter(&image);
        // The hues are 30 degrees apart, 0 to 330, and the inner rectangle takes the opposite one;
        // the modulo keeps it below 360, as for picture 11: (330 + 180) % 360 = 150.
        painter.fillRect(image.rect(), QColor::fromHsv(i * 30, 140, 200));
        painter.fillRect(QRect(40 + i * 8, 60, 120, 80), QColor::fromHsv((i * 30 + 180) % 360, 200, 120));
        // Ended here so that the painting is complete before the image is encoded.
        painter.end();
        const QString path = folder + QStringLiteral("/picture-%1.jpg").arg(i);
        QDir().mkpath(folder);
        image.save(path, "jpeg", 85);
        pictures.append(path);
    }
    const PHFetchResult<PHAsset> all = PHAsset::fetchAssets(PHFetchOptions(bench.library));
    for (int i = 0; i < all.count(); ++i) {
        const QString uuid = all.objectAt(i)->uuid();
        const QString dir = folder + QLatin1Char('/') + uuid.left(2);
        QDir().mkpath(dir);
        // Photos share the twelve pictures in turn, so photo 13 links to picture 1. The link sits
        // in a subfolder named after the first two characters of the photo's uuid.
        QFile::link(pictures[i % pictures.size()], QStringLiteral("%1/%2_256.jpg").arg(dir, uuid));
    }
    // Opening for writing creates the empty marker; the temporary closes it at the end of the
    // statement.
    QFile(marker).open(QIODevice::WriteOnly);
}

std::shared_ptr<CollectionAssetCollection> libraryCollection()
{
    CollectionBenchLibrary& bench = CollectionBenchLibrary::shared();
    // The static's initializer runs the fill once per process, on the first call; the comma
    // expression only supplies a value to store.
    static bool filled = (fillThumbnailFolder(bench), true);
    Q_UNUSED(filled);
    // Each call makes a new collection over the one shared library, so callers share no collection
    // object.
    return std::make_shared<CollectionAssetCollection>(bench.libraryCollection(), CollectionFilterOptions{});
}

void pump()
{
    // Handling one event can post another, hence several rounds; each is bounded to about 5 ms so
    // that a steady stream of events can't hold the benchmark up.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Milliseconds of CPU the calling thread has used: what a frame costs the main thread, whatever else the machine does.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000,000 ns give 2500.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// of four, the third smallest.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::set<int> rowsOnScreen(const PhotoListTableView& table)
{
    std::set<int> rows;
    // The pair is inclusive at both ends, so (3, 6) gives rows 3, 4, 5 and 6; with no visible rows
    // the set stays empty.
    if (const auto shown = table.visibleRows())
        for (int row = shown->first; row <= shown->second; ++row)
            rows.insert(row);
    return rows;
}

// A time row that is met only when the benchmark's own check held too; a failed check makes it an ERROR row.
void checkedTimeRow(benchmark::State& state, const std::string& figure, const benchsummary::Spread& seconds,
                    double goalSeconds, bool checked, const std::string& failure)
{
    benchsummary::check(state, checked, failure);
    benchsummary::addTimeRow(figure, seconds, goalSeconds);
}

// Installed on a viewport, it counts paint events and returns false, so the viewport still
// receives and handles them.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A list showing the whole library in the benchmark viewport.
struct ShownList {
    PhotoListViewController controller;
    std::shared_ptr<CollectionAssetCollection> collection = libraryCollection();
    ShownList()
    {
        QWidget* view = controller.view();
        view->resize(kViewport);
        view->show();
        controller.setAssetCollection(collection);
        pump();
        // Scrolling after the first pump starts every run at the same rows, whatever position the
        // events handled before it left behind.
        table()->scrollToTop();
        pump();
    }
    PhotoListTableView* table() { return controller.tableView(); }
    // Lets the thumbnails of what is shown arrive.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        // Gives up after three seconds rather than hanging, so a caller that needs the pictures
        // must still check for them, as the paint benchmark does.
        while (timer.elapsed() < 3000) {
            bool pending = false;
            for (int row : rowsOnScreen(*table())) {
                const auto shown = controller.thumbnails()->thumbnail(controller.itemModel()->asset(row)->localIdentifier());
                // A failed thumbnail counts as finished, since waiting longer would not bring it.
                pending = pending || (shown.image.isNull() && !shown.failed);
            }
            if (!pending)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        pump();
    }
};

void BM_ListView_SetCollectionToFirstPaint(benchmark::State& state)
{
    PhotoListViewController controller;
    controller.view()->resize(kViewport);
    controller.view()->show();
    pump();
    benchsummary::Rounds rounds;
    bool checked = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto collection = libraryCollection(); // the fetch is the collection's, not the list's
        // Emptying the list first makes each round go from no rows to the full library instead of
        // replacing one collection by another.
        controller.setAssetCollection(nullptr);
        pump();
        PaintCounter counter;
        controller.tableView()->viewport()->installEventFilter(&counter);
        state.ResumeTiming();
        {
            // The inner block ends the round's timer before the checks below run.
            auto timed = rounds.time();
            controller.setAssetCollection(collection);
            // repaint() paints before it returns, whereas update() would only post the frame and
            // leave it outside the measured time.
            controller.tableView()->viewport()->repaint();
        }
        state.PauseTiming();
        // The frame showed rows of this collection.
        const auto shown = controller.tableView()->visibleRows();
        // A round counts if it painted, the model has as many rows as both the collection and the
        // library, at least 16 rows are visible (last minus first is 15 or more), and the first of
        // them already has its title.
        checked = checked && counter.paints > 0 && controller.itemModel()->rowCount() == collection->count()
            && collection->count() == CollectionBenchLibrary::kPhotos && shown && shown->second - shown->first >= 15
            && !controller.itemModel()->index(shown->first, Model::TitleColumn).data().toString().isEmpty();
        controller.tableView()->viewport()->removeEventFilter(&counter);
        controller.setAssetCollection(nullptr);
        state.ResumeTiming();
    }
    checkedTimeRow(state, "List: a 100,000-photo collection set, to the first painted frame", rounds.spread(), 150e-3, checked,
                   "no frame with 100,000 rows");
}
// The count is fixed because the fetch in each round is paused and would not weigh in the
// benchmark library's own choice of iterations.
BENCHMARK(BM_ListView_SetCollectionToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListView_PaintFullViewport(benchmark::State& state)
{
    ShownList shown;
    shown.controller.updateVisibleRows();
    // Waiting before the counter goes in keeps late thumbnails from adding paints of their own and
    // has the loop draw real pictures.
    shown.settle();
    PaintCounter counter;
    shown.table()->viewport()->installEventFilter(&counter);
    benchsummary::Rounds rounds;
    std::vector<double> cpu;
    for (auto _ : state) {
        auto timed = rounds.time();
        // CPU time is taken beside the round's own timing, so a busy machine can be told from a
        // costly frame.
        const double start = threadCpuMs();
        shown.table()->viewport()->repaint();
        cpu.push_back(threadCpuMs() - start);
    }
    state.counters["median_frame_cpu_ms"] = median(cpu);
    const std::set<int> rows = rowsOnScreen(*shown.table());
    int images = 0;
    for (int row : rows)
        images += !shown.controller.thumbnails()->thumbnail(shown.controller.itemModel()->asset(row)->localIdentifier()).image.isNull();
    state.counters["rows"] = double(rows.size());
    state.counters["thumbnails"] = images;
    // One paint per iteration shows that each repaint() gave exactly one frame; every visible row
    // must also have its picture, or the frames measured were cheaper than real ones.
    const bool checked = rows.size() >= 19 && images == int(rows.size()) && counter.paints == int(state.iterations());
    checkedTimeRow(state, "List: painting a full 1600×1000 viewport", rounds.spread(), 8e-3, checked,
                   "rows on screen without their thumbnails");
    shown.table()->viewport()->removeEventFilter(&counter);
}
BENCHMARK(BM_ListView_PaintFullViewport)->Unit(benchmark::kMillisecond);

// A change report naming one photo far below the rows on screen, as the library sends after its keywords changed.
void BM_ListView_OffScreenKeywordChange(benchmark::State& state)
{
    ShownList shown;
    shown.controller.updateVisibleRows();
    shown.settle();
    Model& model = *shown.controller.itemModel();
    const int offScreen = 90000;
    auto data = std::make_shared<PhotosInternal::ChangeDetailsData>();
    // Before and after are the same fetch result, so the report holds no insertion, removal or
    // move, only the changed index.
    data->before = shown.collection->fetchResult().data();
    data->after = shown.collection->fetchResult().data();
    data->changed.push_back(offScreen);
    const PHFetchResultChangeDetails<PHAsset> details(data);
    const std::set<int> observedBefore = shown.controller.observedRows();
    // Guards the premise: the changed row is off screen, and the watched rows are the visible ones
    // before anything is measured.
    const bool inputChecked = !rowsOnScreen(*shown.table()).count(offScreen) && observedBefore == rowsOnScreen(*shown.table());
    PaintCounter counter;
    shown.table()->viewport()->installEventFilter(&counter);
    // The model's count keeps running, so only the difference over the loop belongs to the
    // reported changes.
    const int readsBefore = model.blockReadCount();
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        model.assetCollectionDidChange(shown.collection.get(), &details);
        // Pumping inside the timed part lets any repaint or read the report posted take place, so
        // that the zero counts below mean something.
        pump();
    }
    const int reads = model.blockReadCount() - readsBefore;
    const bool watched = shown.controller.observedRows() == observedBefore;
    state.counters["repaints"] = counter.paints;
    state.counters["block_reads"] = reads;
    std::ostringstream value;
    value << counter.paints << " repaints, " << reads << " reads, " << benchsummary::formatSpread(rounds.spread(), 1e6, "µs");
    benchsummary::check(state, inputChecked, "the changed photo was on screen, or the watched rows were not those on screen");
    // The row is met only if the premise held, the watched rows stayed the same, and the whole
    // loop cost neither a paint nor a read.
    benchsummary::addRow({"List: a keyword change of an off-screen photo", value.str(), "no repaint, no refetch", "", "",
                          inputChecked && watched && counter.paints == 0 && reads == 0});
    shown.table()->viewport()->removeEventFilter(&counter);
}
BENCHMARK(BM_ListView_OffScreenKeywordChange)->Unit(benchmark::kMicrosecond)->Iterations(50);

// Top to bottom in 100 steps, one frame each; after each the watched photos must be the rows on screen.
void BM_ListView_ScrollKeepsTheWatchedRows(benchmark::State& state)
{
    ShownList shown;
    int steps = 0;
    int equal = 0;
    std::vector<double> cpu;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        state.PauseTiming();
        shown.table()->scrollToTop();
        pump();
        state.ResumeTiming();
        QScrollBar* bar = shown.table()->verticalScrollBar();
        for (int step = 0; step < 100; ++step) {
            {
                auto timed = rounds.time();
                const double start = threadCpuMs();
                // Dividing by 99 makes the last of the 100 steps land exactly on the maximum: step
                // 0 gives 0, step 99 the end. Multiplying first keeps the fraction that integer
                // division would drop.
                bar->setValue(bar->maximum() * step / 99);
                shown.table()->viewport()->repaint();
                cpu.push_back(threadCpuMs() - start);
            }
            state.PauseTiming();
            const std::set<int> rows = rowsOnScreen(*shown.table());
            ++steps;
            // A step matches only if the rows are not empty, the controller watches exactly them,
            // and the registry's total is the same number; the total would also reveal photos
            // registered but not let go.
            equal += !rows.empty() && shown.controller.observedRows() == rows
                && AssetKeywordObserverRegistry::watcherCount() == int(rows.size());
            // Events run outside the measured frame, after the comparison, so the watched rows
            // must already be right without them.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            state.ResumeTiming();
        }
    }
    state.counters["steps_matching"] = equal;
    state.counters["median_frame_cpu_ms"] = median(cpu);
    std::ostringstream figure;
    figure << "List: one frame scrolling top to bottom in 100 steps; watched = on screen at " << equal << " of " << steps
           << " steps";
    checkedTimeRow(state, figure.str(), rounds.spread(), 8e-3, steps > 0 && equal == steps, "watched photos differ from rows on screen");
}
BENCHMARK(BM_ListView_ScrollKeepsTheWatchedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
