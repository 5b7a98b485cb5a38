// Speed of the photo library's write side and images on 100,000 photos.

#include "bench/photos/BenchLibrary.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHImageManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <condition_variable>

namespace {

// Hears each change and works out the details of the fetch results it watches, as the application's views do.
class DetailsObserver : public PHPhotoLibraryChangeObserver {
public:
    std::vector<PHFetchResult<PHAsset>> results;
    std::mutex mutex;
    std::condition_variable done;
    int changes = 0;
    int changedObjects = 0;

    void photoLibraryDidChange(const PHChange& change) override
    {
        int changed = 0;
        for (auto& result : results) {
            if (auto details = change.changeDetails(result)) {
                changed += int(details->changedIndexes().size());
                result = details->fetchResultAfterChanges();
            }
        }
        std::lock_guard lock(mutex);
        changedObjects = changed;
        ++changes;
        done.notify_all();
    }
};

void BM_SetTitlesOf10000WithDetailsForThreeResults(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    PHFetchOptions favourites(library);
    favourites.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, 1));
    auto albums = PHCollection::fetchCollectionsInCollectionList(
        *PHCollectionList::fetchTopLevelUserCollections(PHFetchOptions(library)).firstObject()->asCollectionList(),
        PHFetchOptions(library));
    auto observer = std::make_shared<DetailsObserver>();
    observer->results = {PHAsset::fetchAssets(PHFetchOptions(library)), PHAsset::fetchAssets(favourites),
                         PHAsset::fetchAssets(*albums.firstObject()->asAssetCollection(), PHFetchOptions(library))};
    library->registerChangeObserver(observer);
    const auto all = PHAsset::fetchAssets(PHFetchOptions(library));
    std::vector<PHAssetPtr> targets;
    for (int i = 0; i < 10000; ++i)
        targets.push_back(all.objectAt(i * 10));
    int round = 0;
    for (auto _ : state) {
        const QString title = QStringLiteral("Batch %1").arg(++round);
        int expected = 0;
        {
            std::lock_guard lock(observer->mutex);
            expected = observer->changes + 1;
        }
        library->performChangesAndWait([&] {
            for (const auto& asset : targets)
                PHAssetChangeRequest::changeRequest(*asset)->setTitle(title);
        });
        std::unique_lock lock(observer->mutex);
        observer->done.wait(lock, [&] { return observer->changes >= expected; });
    }
    state.counters["changed_in_results"] = observer->changedObjects;
    library->unregisterChangeObserver(observer.get());
}
BENCHMARK(BM_SetTitlesOf10000WithDetailsForThreeResults)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

void waitForDelivery(PHImageManager& manager, const PHAssetPtr& asset, QSize size, const PHImageRequestOptions& options)
{
    QEventLoop loop;
    bool done = false;
    manager.requestImage(asset, size, PHImageContentMode::AspectFit, options, [&](const QImage&, const PHImageResultInfo& info) {
        if (!info.degraded) {
            done = true;
            loop.quit();
        }
    });
    if (!done)
        loop.exec();
}

void BM_ThumbnailFromDiskCache(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    auto all = PHAsset::fetchAssets(PHFetchOptions(library));
    std::vector<PHAssetPtr> assets;
    for (int i = 0; i < 64; ++i)
        assets.push_back(all.objectAt(i));
    PHCachingImageManager manager;
    for (const auto& asset : assets) // make the disk renditions
        waitForDelivery(manager, asset, QSize(256, 256), {});
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        manager.clearMemoryCache();
        state.ResumeTiming();
        waitForDelivery(manager, assets[i], QSize(256, 256), {});
        i = (i + 1) % assets.size();
    }
}
BENCHMARK(BM_ThumbnailFromDiskCache)->UseRealTime()->Unit(benchmark::kMillisecond);

// 12-megapixel camera JPEGs in a library of their own.
struct CameraLibrary {
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    QStringList files;
    std::vector<PHAssetPtr> assets;

    CameraLibrary()
    {
        std::vector<int> indexes(16);
        for (int i = 0; i < 16; ++i) {
            indexes[size_t(i)] = i;
            files.append(dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i)));
        }
        QtConcurrent::blockingMap(indexes, [this](int i) {
            DemoLibraryGenerator::ImageSpec spec;
            spec.seed = quint32(500 + i);
            spec.width = 4000;
            spec.height = 3000;
            QString error;
            DemoLibraryGenerator::writeImage(files[i], spec, &error);
        });
        library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Camera.photolibrary")));
        PHLibraryBuilder builder(library);
        for (const QString& file : files) {
            PHAssetRecord record;
            record.originalPath = file;
            record.pixelWidth = 4000;
            record.pixelHeight = 3000;
            assets.push_back(builder.addAsset(record));
        }
        builder.commit();
    }
};

CameraLibrary& cameraLibrary()
{
    static CameraLibrary library;
    return library;
}

void BM_ColdThumbnails256From12MP(benchmark::State& state)
{
    CameraLibrary& camera = cameraLibrary();
    PHImageManager manager;
    PHImageRequestOptions options;
    options.synchronous = true;
    options.deliveryMode = PHImageRequestOptions::DeliveryMode::HighQualityFormat;
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        manager.clearMemoryCache();
        QDir(camera.library->thumbnailsPath()).removeRecursively();
        QDir().mkpath(camera.library->thumbnailsPath());
        state.ResumeTiming();
        manager.requestImage(camera.assets[i], QSize(256, 256), PHImageContentMode::AspectFit, options,
                             [](const QImage& image, const PHImageResultInfo&) { benchmark::DoNotOptimize(image.width()); });
        i = (i + 1) % camera.assets.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ColdThumbnails256From12MP)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same files through `djpeg -scale 1/8`, one process per file (the tool takes one file at a time) started by
// one shell loop, so only djpeg's own start-up counts beside its decoding.
void BM_DjpegScaleOneEighth12MP(benchmark::State& state)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg is not installed (bench/run installs libjpeg-turbo-progs)");
        return;
    }
    CameraLibrary& camera = cameraLibrary();
    const QString loop = QStringLiteral("for f in \"$@\"; do \"%1\" -scale 1/8 -outfile /dev/null \"$f\" || exit 1; done").arg(djpeg);
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), loop, QStringLiteral("sh")} + camera.files);
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            state.SkipWithError("djpeg failed");
    }
    state.SetItemsProcessed(state.iterations() * camera.files.size());
}
BENCHMARK(BM_DjpegScaleOneEighth12MP)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
