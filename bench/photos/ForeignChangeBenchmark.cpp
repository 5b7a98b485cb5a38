// How soon a change that another process commits reaches an observer of a live fetch result, and what watching
// for such changes costs while nothing happens. The other process is the photo tests' foreign writer; it answers
// each change with the monotonic clock's time right after its commit.

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"

#include "bench/support/BenchSummary.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <condition_variable>
#include <ctime>
#include <mutex>

namespace {

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps a live result of the whole library up to date, as a view does, and notes when a change arrived.
class LiveResult : public PHPhotoLibraryChangeObserver {
public:
    explicit LiveResult(PHFetchResult<PHAsset> result) : m_result(std::move(result)) { }

    void photoLibraryDidChange(const PHChange& change) override
    {
        std::lock_guard lock(m_mutex);
        if (auto details = change.changeDetails(m_result)) {
            m_result = details->fetchResultAfterChanges();
            m_arrivedAt = monotonicNanoseconds();
            ++m_changes;
            m_arrived.notify_all();
        }
    }

    // Waits for change number `count` and gives the time it arrived.
    qint64 waitForChange(int count)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_changes >= count; });
        return m_changes >= count ? m_arrivedAt : 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    PHFetchResult<PHAsset> m_result;
    qint64 m_arrivedAt = 0;
    int m_changes = 0;
};

struct Library {
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    QString photo;

    explicit Library(int photos)
    {
        library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Foreign.photolibrary")));
        PHLibraryBuilder builder(library);
        for (int i = 0; i < photos; ++i) {
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/%1.jpg").arg(i);
            record.creationDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i);
            const auto asset = builder.addAsset(record);
            if (i == photos / 2)
                photo = asset->localIdentifier();
        }
        builder.commit();
    }
};

// Commit in the other process to the observer's call here, with the result's details worked out.
void BM_ForeignChangeReachesLiveResult(benchmark::State& state)
{
    Library fixture(int(state.range(0)));
    auto live = std::make_shared<LiveResult>(PHAsset::fetchAssets(PHFetchOptions(fixture.library)));
    fixture.library->registerChangeObserver(live);
    QProcess writer;
    writer.start(QStringLiteral(FOREIGN_WRITER), {fixture.library->path(), QStringLiteral("loop")});
    if (!benchsummary::check(state, writer.waitForStarted(), "the foreign writer did not start"))
        return;
    int count = 0;
    double worst = 0;
    for (auto _ : state) {
        writer.write(QStringLiteral("title %1 T%2\n").arg(fixture.photo).arg(count).toUtf8());
        writer.waitForBytesWritten();
        if (!benchsummary::check(state, writer.canReadLine() || writer.waitForReadyRead(10000),
                                 "the foreign writer did not answer"))
            break;
        const qint64 committed = writer.readLine().trimmed().toLongLong();
        const qint64 arrived = live->waitForChange(++count);
        if (!benchsummary::check(state, arrived != 0, "the change never arrived"))
            break;
        const double seconds = double(arrived - committed) / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    writer.closeWriteChannel();
    writer.waitForFinished();
}
BENCHMARK(BM_ForeignChangeReachesLiveResult)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Processor time the process spends in a second while a library is open and watched but nobody writes to it.
void BM_WatchingAnIdleLibrary(benchmark::State& state)
{
    Library fixture(100);
    auto live = std::make_shared<LiveResult>(PHAsset::fetchAssets(PHFetchOptions(fixture.library)));
    fixture.library->registerChangeObserver(live);
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        QThread::sleep(1);
        cpu += cpuSeconds() - before;
    }
    state.counters["cpu_ms_per_s"] = cpu * 1000 / double(state.iterations());
}
BENCHMARK(BM_WatchingAnIdleLibrary)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
