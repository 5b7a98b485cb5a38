// Speed of the photo library's read side on 100,000 photos, and of the library tool's import.

#include "bench/photos/BenchLibrary.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "tools/photolibrary/PhotoImporter.h"

#include <QDir>
#include <QDirIterator>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <random>

namespace {

// Keeps favourites with at least one common keyword and no rare one: a count above 0 means the
// keyword is present, and the negation leaves photos whose count is 0.
PHPredicate favouriteWithKeywords()
{
    using Op = PHPredicate::Operator;
    // Both keyword comparisons share these flags, so differences in case and accents do not
    // matter.
    const int cd = PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive;
    return PHPredicate::andPredicate(
        {PHPredicate::comparison(PHPredicate::Key::Favorite, Op::Equal, 1),
         PHPredicate::keywordCount(Op::Equal, cd, QString::fromUtf8(BenchLibrary::kCommonKeyword), Op::Greater, 0),
         PHPredicate::notPredicate(
             PHPredicate::keywordCount(Op::Equal, cd, QString::fromUtf8(BenchLibrary::kRareKeyword), Op::Greater, 0))});
}

// Opening the library from a cold page cache, as after a restart: the library's files are dropped from the cache
// before each round, then the library is opened and its first window read (the whole library in the order the
// viewer shows it and the first 200 photos' objects), which is what start-up waits for.
void BM_OpenLibraryColdWithFirst200(benchmark::State& state)
{
    const QString path = BenchLibrary::shared().path;
    std::vector<double> seconds;
    int read = 0;
    for (auto _ : state) {
        // The benchmark is registered for one iteration and makes its own seven rounds, so that
        // each gives a separate value for the median and range.
        for (int round = 0; round < 7; ++round) {
            // Lists only the files directly in this folder, not in subfolders. The dropping
            // happens before the timed part starts.
            QDirIterator files(path + QStringLiteral("/database"), QDir::Files);
            while (files.hasNext())
                benchsummary::dropFromPageCache(files.next().toStdString());
            // One round's median is simply its time. The library handle is local to the work, so
            // letting it go is timed too.
            seconds.push_back(benchsummary::repeat(1, [&] {
                auto library = PHPhotoLibrary::open(path);
                if (!benchsummary::check(state, library != nullptr, "cannot open"))
                    return;
                const auto result = PHAsset::fetchAssets(PHFetchOptions(library));
                // Carries both checks in one number: a wrong count gives -1, which the loop leaves
                // alone, and a right one starts at 0 and gains 1 per photo object. Only a full
                // library with all 200 objects present ends at 200.
                read = result.count() == 100000 ? 0 : -1;
                for (int i = 0; i < std::min(200, result.count()); ++i)
                    read += read >= 0 && result.objectAt(i) != nullptr;
            }).median);
            if (!benchsummary::check(state, read == 200, "a round did not read the first 200 of 100,000 photos"))
                return;
        }
    }
    const auto time = benchsummary::spread(seconds);
    state.counters["median_ms"] = time.median * 1e3;
    state.counters["min_ms"] = time.min * 1e3;
    state.counters["max_ms"] = time.max * 1e3;
    // With no goal given, the summary leaves its last column blank, whatever the final true says.
    benchsummary::addRow({"Open a 100,000-photo library from a cold page cache and read its first 200 photos",
                          benchsummary::formatSpread(time, 1e3, "ms"), "", "", "", true});
}
BENCHMARK(BM_OpenLibraryColdWithFirst200)->Iterations(1)->Unit(benchmark::kMillisecond);

// The library stays open across iterations, so only the sorted fetch, its count and the first 200
// objects are timed.
void BM_WholeLibraryFirst200(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    for (auto _ : state) {
        PHFetchOptions options(library);
        options.setSortDescriptors({{QStringLiteral("creationDate"), true}});
        auto result = PHAsset::fetchAssets(options);
        // Asking for the count and the objects also times any work the fetch leaves until first
        // use.
        benchmark::DoNotOptimize(result.count());
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(result.objectAt(i).get());
    }
    state.counters["photos"] = PHAsset::fetchAssets(PHFetchOptions(library)).count();
}
BENCHMARK(BM_WholeLibraryFirst200)->Unit(benchmark::kMillisecond);

// Building the options and the predicate is part of each timed pass. The found counter shows how
// many photos the filter matched in the last one.
void BM_FilteredFetch(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    int found = 0;
    for (auto _ : state) {
        PHFetchOptions options(library);
        options.setInternalPredicate(favouriteWithKeywords());
        auto result = PHAsset::fetchAssets(options);
        found = result.count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_FilteredFetch)->Unit(benchmark::kMillisecond);

// Finding photos' positions in the whole library's result (after its first search): random photos from all over
// the library, so every lookup meets cold parts of the index as a view's does.
void BM_IndexOfRandomPhotos(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    auto result = PHAsset::fetchAssets(PHFetchOptions(library));
    std::vector<PHAssetPtr> probes;
    // A fixed seed gives the same probes and the same shuffles in every run.
    std::mt19937 random(11);
    // The remainder keeps each index below the count. Photos are drawn independently, so one may
    // appear more than once.
    for (int i = 0; i < 20000; ++i)
        probes.push_back(result.objectAt(int(random() % unsigned(result.count()))));
    // Each probe's position is the one it was taken from (checked once, untimed).
    bool found = result.count() == 100000;
    for (const PHAssetPtr& probe : probes) {
        // The range is tested before objectAt, so a failed lookup makes the check fail instead of
        // reading at a bad index.
        const int at = result.indexOf(*probe);
        found = found && at >= 0 && at < result.count()
            && result.objectAt(at)->localIdentifier() == probe->localIdentifier();
    }
    if (!benchsummary::check(state, found, "a photo was not found at its position in the 100,000-photo result"))
        return;
    std::vector<double> perLookup;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            // A new order each round keeps a round from repeating the previous one's path through
            // the index. The shuffle is not timed.
            std::shuffle(probes.begin(), probes.end(), random);
            // A single lookup is too short to time well, so the whole pass is timed and divided: 2
            // ms for 20,000 probes would be 100 ns each.
            const double seconds = benchsummary::repeat(1, [&] {
                for (const PHAssetPtr& probe : probes)
                    benchmark::DoNotOptimize(result.indexOf(*probe));
            }).median;
            perLookup.push_back(seconds / double(probes.size()));
        }
    }
    const auto time = benchsummary::spread(perLookup);
    state.counters["median_ns"] = time.median * 1e9;
    benchsummary::addRow({"Position of a random photo in a 100,000-photo result", benchsummary::formatSpread(time, 1e9, "ns"),
                          "", "", "", true});
}
BENCHMARK(BM_IndexOfRandomPhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

// Divides the growth of the allocator's in-use bytes across a fetch by the number of photos:
// growth of 800,000 bytes for 100,000 photos would be 8 each. The last iteration's value is
// reported.
void BM_FetchResultBytesPerPhoto(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    double bytesPerPhoto = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto result = PHAsset::fetchAssets(PHFetchOptions(library));
        // Taken while the result is still alive, so the memory it holds is counted.
        const size_t after = mallinfo2().uordblks;
        bytesPerPhoto = double(after - before) / result.count();
    }
    state.counters["bytes_per_photo"] = bytesPerPhoto;
}
BENCHMARK(BM_FetchResultBytesPerPhoto)->Iterations(3)->Unit(benchmark::kMillisecond);

// JPEG files as a camera writes them (4000×3000, EXIF with date, GPS and camera data), made once.
const QStringList& cameraJpegs()
{
    // Static, so the folder and its files last until the program ends and every later call gets
    // the same list.
    static QTemporaryDir dir;
    static QStringList files = [] {
        std::vector<int> indexes(24);
        for (int i = 0; i < 24; ++i)
            indexes[size_t(i)] = i;
        // Returns only when all files are written. Each call fills its own spec and writes its own
        // file, so the workers share no changing data.
        QtConcurrent::blockingMap(indexes, [](int i) {
            DemoLibraryGenerator::ImageSpec spec;
            spec.seed = quint32(100 + i);
            spec.width = 4000;
            spec.height = 3000;
            // Gives each of the 24 files its own day, padded to two digits: index 5 becomes
            // 2022:06:06. The remainder keeps the day between 1 and 28.
            spec.localDateTime = QStringLiteral("2022:06:%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            spec.offset = QStringLiteral("+02:00");
            spec.hasLocation = true;
            spec.latitude = 45 + i * 0.01;
            spec.longitude = 7 + i * 0.01;
            spec.make = QStringLiteral("Lumetra");
            spec.model = QStringLiteral("LX-7");
            spec.lens = QStringLiteral("24-70mm");
            spec.focalLength = 35;
            spec.aperture = 4;
            spec.exposureTime = 1.0 / 125;
            spec.iso = 200;
            QString error;
            DemoLibraryGenerator::writeImage(dir.filePath(QStringLiteral("DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))),
                                             spec, &error);
        });
        // Built afterwards from the indexes, so the order does not depend on which worker finished
        // first.
        QStringList list;
        for (int i = 0; i < 24; ++i)
            list.append(dir.filePath(QStringLiteral("DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
        return list;
    }();
    return files;
}

void BM_ImportJpegsOneCore(benchmark::State& state)
{
    // Must come before the pool is cut to one thread, so that a first call can still make the
    // images in parallel.
    const QStringList& files = cameraJpegs();
    // The global pool is shared by the whole process, so its limit is remembered here and put back
    // after the loop.
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    int round = 0;
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // A new name each pass (Import0, Import1 and so on) makes every import start with a new
        // library. Creating it is not timed.
        auto library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Import%1.photolibrary").arg(round++)));
        state.ResumeTiming();
        const auto result = PhotoImporter(library, false).run(files);
        // Every file must be imported. A failed check does not return here, so the thread limit
        // below is still restored.
        benchsummary::check(state, result.imported == files.size(), "import failed");
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    // Counts files rather than passes: 10 iterations of 24 files make 240 items, so the rate reads
    // as photos per second.
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_ImportJpegsOneCore)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
