// How long a user waits for the photos at start-up: the real application started on a library of 1,000,000 photos
// and one of 100,000 until its first frame that shows photos.

#include "bench/photos/BenchLibrary.h"
#include "bench/support/BenchSummary.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotosPreferences.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A private home for the application (settings, caches, its single-instance lock), with the benchmark library as
// the current one. The program started is the application with a watcher that ends it after its first frame with
// photos (FirstFrameMain.cpp).
struct PrivateHome {
    QTemporaryDir dir;

    PrivateHome()
    {
        for (const char* name : {"home", "config", "data", "cache", "runtime"})
            QDir().mkpath(dir.filePath(QString::fromLatin1(name)));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")).toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

// One start; false when it did not reach a frame with photos within a minute.
bool startUntilFirstPhotos()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(MORVANE_BINARY), QStringList());
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitCode() == 0 && process.readAllStandardOutput().contains("first frame with photos");
}

// How many photos the library holds, read as the application reads them; -1 when it cannot be opened.
int photosIn(const QString& path)
{
    const auto library = PHPhotoLibrary::open(path);
    return library ? PHAsset::fetchAssets(PHFetchOptions(library)).count() : -1;
}

// From starting the process until its first frame with photos (thumbnails already made by an untimed first start,
// as after any earlier use of the library; the settings folder stays as a first start leaves it), on 1,000,000
// photos and on 100,000 in alternate rounds.
void BM_StartUntilFirstFrameWithPhotos(benchmark::State& state)
{
    const QString million = BenchLibrary::withPhotos(BenchLibrary::kMillion).path;
    const QString small = BenchLibrary::withPhotos(BenchLibrary::kPhotos).path;
    if (!benchsummary::check(state, photosIn(million) == BenchLibrary::kMillion && photosIn(small) == BenchLibrary::kPhotos,
                             "a benchmark library does not hold the photos it should"))
        return;
    PrivateHome home;
    bool failed = false;
    const auto startOn = [&](const QString& library) {
        return [&failed, library] {
            QString error;
            failed = !PHPhotosPreferences::setCurrentLibrary(library, &error) || !startUntilFirstPhotos() || failed;
        };
    };
    startOn(million)();
    startOn(small)();
    if (!benchsummary::check(state, !failed, "the application showed no photos"))
        return;
    benchsummary::Paired time;
    for (auto _ : state)
        time = benchsummary::interleave(5, startOn(small), startOn(million));
    if (!benchsummary::check(state, !failed, "a start showed no photos"))
        return;
    if (!benchsummary::checkRounds(state, time.peer, 5))
        return;
    state.counters["median_ms"] = time.peer.median * 1e3;
    state.counters["median_100k_ms"] = time.ours.median * 1e3;
    benchsummary::Row row{"Start Morvane until its first frame with photos, on 1,000,000 photos",
                          benchsummary::formatSpread(time.peer, 1e3, "ms"), "≤ 1000 ms",
                          "the same on 100,000 photos: " + benchsummary::formatSpread(time.ours, 1e3, "ms"),
                          "growth 1,000,000 / 100,000: " + benchsummary::formatRatio(time.ratio),
                          time.peer.median <= 1.0};
    row.ratioRounds = time.ratio.count;
    benchsummary::addRow(row);
}
BENCHMARK(BM_StartUntilFirstFrameWithPhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
