// The image loader on a 24-megapixel JPEG, cold: time to the first (degraded) picture and to the final one, beside
// djpeg decoding the same file in the same run for scale.
#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"

#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

struct LargePhoto {
    QTemporaryDir dir;
    QString file;
    PHPhotoLibraryPtr library;
    PHAssetPtr asset;

    LargePhoto()
    {
        file = dir.filePath(QStringLiteral("IMG_24MP.JPG"));
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = 6000;
        spec.height = 4000;
        spec.seed = 24;
        QString error;
        if (!DemoLibraryGenerator::writeImage(file, spec, &error))
            std::fprintf(stderr, "cannot write the photo: %s\n", qPrintable(error));
        library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Large.photolibrary")));
        PHLibraryBuilder builder(library);
        PHAssetRecord record;
        record.originalPath = file;
        record.pixelWidth = spec.width;
        record.pixelHeight = spec.height;
        record.locallyAvailable = true;
        asset = builder.addAsset(record);
    }

    // Nothing kept from an earlier round: no memory cache, no stored renditions.
    void makeCold() const
    {
        PhotoImageLoader::sharedImageManager().clearMemoryCache();
        QDir(library->thumbnailsPath()).removeRecursively();
        QDir().mkpath(library->thumbnailsPath());
    }
};

LargePhoto& largePhoto()
{
    static LargePhoto photo;
    return photo;
}

// One load as the single-photo view makes it (full size, opportunistic); `final` picks which arrival is timed.
void loadAndTime(benchmark::State& state, bool final)
{
    LargePhoto& photo = largePhoto();
    if (!benchsummary::check(state, photo.asset != nullptr, "no photo"))
        return;
    PhotoImageView view;
    view.resize(1200, 800);
    for (auto _ : state) {
        photo.makeCold();
        PhotoImageLoader loader(&view);
        bool done = false;
        bool shown = false;
        QElapsedTimer timer;
        timer.start();
        loader.loadImage(photo.asset, false, PHImageManagerMaximumSize, true, [&](bool ok) {
            done = true;
            shown = ok;
        });
        while (!(final ? done : view.hasImage()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchsummary::check(state, !final || shown, "the photo did not load");
        // Let a running final decode finish before the next round starts cold.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

void BM_LoaderFirstPicture24MP(benchmark::State& state) { loadAndTime(state, false); }
BENCHMARK(BM_LoaderFirstPicture24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_LoaderFinalPicture24MP(benchmark::State& state) { loadAndTime(state, true); }
BENCHMARK(BM_LoaderFinalPicture24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The same file decoded whole by djpeg, one process per round.
void BM_Djpeg24MP(benchmark::State& state)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (!benchsummary::check(state, !djpeg.isEmpty(), "djpeg is not installed (bench/run installs libjpeg-turbo-progs)"))
        return;
    const QString file = largePhoto().file;
    for (auto _ : state) {
        QProcess process;
        process.start(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file});
        process.waitForFinished(-1);
        benchsummary::check(state, process.exitCode() == 0, "djpeg failed");
    }
}
BENCHMARK(BM_Djpeg24MP)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
