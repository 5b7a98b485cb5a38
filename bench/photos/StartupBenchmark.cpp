// How long a user waits for the photos at start-up: the real application started on a 100,000-photo library until
// its first frame that shows photos.

#include "bench/photos/BenchLibrary.h"
#include "bench/support/BenchSummary.h"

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

// From starting the process until its first frame with photos (thumbnails already made by an untimed first start,
// as after any earlier use of the library; the settings folder stays as a first start leaves it).
void BM_StartUntilFirstFrameWithPhotos(benchmark::State& state)
{
    const QString library = BenchLibrary::shared().path;
    PrivateHome home;
    QString error;
    if (!benchsummary::check(state, PHPhotosPreferences::setCurrentLibrary(library, &error), error.toStdString()))
        return;
    if (!benchsummary::check(state, startUntilFirstPhotos(), "the application showed no photos"))
        return;
    bool failed = false;
    benchsummary::Spread time;
    for (auto _ : state)
        time = benchsummary::repeat(5, [&] { failed = !startUntilFirstPhotos() || failed; });
    if (!benchsummary::check(state, !failed, "a start showed no photos"))
        return;
    if (!benchsummary::checkRounds(state, time, 5))
        return;
    state.counters["median_ms"] = time.median * 1e3;
    state.counters["min_ms"] = time.min * 1e3;
    state.counters["max_ms"] = time.max * 1e3;
    benchsummary::addRow({"Start Morvane on a 100,000-photo library until its first frame with photos",
                          benchsummary::formatSpread(time, 1e3, "ms"), "", "", "", !failed});
}
BENCHMARK(BM_StartUntilFirstFrameWithPhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
