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

#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <condition_variable>

namespace {

// Hears each change and works out the details of the fetch results it watches, as the application's views do.
class DetailsObserver : public PHPhotoLibraryChangeObserver {
public:
    // Filled before the observer is registered and touched only by the callback afterwards.
    std::vector<PHFetchResult<PHAsset>> results;
    std::mutex mutex;
    std::condition_variable done;
    int changes = 0;
    // Sum over the watched results for the latest change alone; a photo changed in two of them
    // counts twice.
    int changedObjects = 0;

    void photoLibraryDidChange(const PHChange& change) override
    {
        int changed = 0;
        for (auto& result : results) {
            if (auto details = change.changeDetails(result)) {
                changed += int(details->changedIndexes().size());
                // The next change is compared with this newer result, so a stale one must not stay
                // here.
                result = details->fetchResultAfterChanges();
            }
        }
        // The counters move only after all details are worked out, so a waiter that sees the new
        // count knows that work is finished and its time is included.
        std::lock_guard lock(mutex);
        changedObjects = changed;
        ++changes;
        done.notify_all();
    }
};

// Each pass times one change of 10,000 titles, from the start of the change block until the
// observer has the details for its three results.
void BM_SetTitlesOf10000WithDetailsForThreeResults(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    PHFetchOptions favourites(library);
    favourites.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, 1));
    // The library must start with a folder whose first entry is an album, since both are used
    // directly.
    auto albums = PHCollection::fetchCollectionsInCollectionList(
        *PHCollectionList::fetchTopLevelUserCollections(PHFetchOptions(library)).firstObject()->asCollectionList(),
        PHFetchOptions(library));
    auto observer = std::make_shared<DetailsObserver>();
    observer->results = {PHAsset::fetchAssets(PHFetchOptions(library)), PHAsset::fetchAssets(favourites),
                         PHAsset::fetchAssets(*albums.firstObject()->asAssetCollection(), PHFetchOptions(library))};
    library->registerChangeObserver(observer);
    const auto all = PHAsset::fetchAssets(PHFetchOptions(library));
    std::vector<PHAssetPtr> targets;
    // Every tenth photo, indexes 0 to 99,990, spreads the changes over the whole library.
    for (int i = 0; i < 10000; ++i)
        targets.push_back(all.objectAt(i * 10));
    int round = 0;
    for (auto _ : state) {
        const QString title = QStringLiteral("Batch %1").arg(++round);
        int expected = 0;
        {
            // Read before the change, because the observer may run before performChangesAndWait
            // returns. With 4 changes heard so far the pass waits for 5; reading afterwards could
            // give 6 and wait for a change that never comes.
            std::lock_guard lock(observer->mutex);
            expected = observer->changes + 1;
        }
        library->performChangesAndWait([&] {
            for (const auto& asset : targets)
                PHAssetChangeRequest::changeRequest(*asset)->setTitle(title);
        });
        std::unique_lock lock(observer->mutex);
        // The condition is tested before sleeping, so a notification sent earlier is not missed.
        observer->done.wait(lock, [&] { return observer->changes >= expected; });
    }
    state.counters["changed_in_results"] = observer->changedObjects;
    library->unregisterChangeObserver(observer.get());
}
BENCHMARK(BM_SetTitlesOf10000WithDetailsForThreeResults)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// Turns the callback request into a blocking call by running an event loop until the final image
// arrives.
void waitForDelivery(PHImageManager& manager, const PHAssetPtr& asset, QSize size, const PHImageRequestOptions& options)
{
    QEventLoop loop;
    bool done = false;
    manager.requestImage(asset, size, PHImageContentMode::AspectFit, options, [&](const QImage&, const PHImageResultInfo& info) {
        // A degraded image is only a preview, so the wait goes on.
        if (!info.degraded) {
            done = true;
            loop.quit();
        }
    });
    // The callback may already have run inside requestImage. Its quit would then have come before
    // exec and had no effect, leaving the loop waiting forever.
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
        // Without clearing, the second lap over the 64 photos could be answered from memory. The
        // clearing itself is not timed.
        state.PauseTiming();
        manager.clearMemoryCache();
        state.ResumeTiming();
        waitForDelivery(manager, assets[i], QSize(256, 256), {});
        i = (i + 1) % assets.size();
    }
}
BENCHMARK(BM_ThumbnailFromDiskCache)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
