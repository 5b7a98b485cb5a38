// Speed of the photo library's read side on 100,000 photos, and of the library tool's import.

#include "bench/photos/BenchLibrary.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "tools/photolibrary/PhotoImporter.h"

#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

PHPredicate favouriteWithKeywords()
{
    using Op = PHPredicate::Operator;
    const int cd = PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive;
    return PHPredicate::andPredicate(
        {PHPredicate::comparison(PHPredicate::Key::Favorite, Op::Equal, 1),
         PHPredicate::keywordCount(Op::Equal, cd, QString::fromUtf8(BenchLibrary::kCommonKeyword), Op::Greater, 0),
         PHPredicate::notPredicate(
             PHPredicate::keywordCount(Op::Equal, cd, QString::fromUtf8(BenchLibrary::kRareKeyword), Op::Greater, 0))});
}

void BM_OpenLibrary(benchmark::State& state)
{
    const QString path = BenchLibrary::shared().path;
    for (auto _ : state) {
        auto library = PHPhotoLibrary::open(path);
        benchmark::DoNotOptimize(library.get());
        if (!library)
            state.SkipWithError("cannot open");
    }
}
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond);

void BM_WholeLibraryFirst200(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    for (auto _ : state) {
        PHFetchOptions options(library);
        options.setSortDescriptors({{QStringLiteral("creationDate"), true}});
        auto result = PHAsset::fetchAssets(options);
        benchmark::DoNotOptimize(result.count());
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(result.objectAt(i).get());
    }
    state.counters["photos"] = PHAsset::fetchAssets(PHFetchOptions(library)).count();
}
BENCHMARK(BM_WholeLibraryFirst200)->Unit(benchmark::kMillisecond);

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

void BM_IndexOfAfterFirstCall(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    auto result = PHAsset::fetchAssets(PHFetchOptions(library));
    std::vector<PHAssetPtr> probes;
    for (int i = 0; i < 1000; ++i)
        probes.push_back(result.objectAt((i * 7919) % result.count()));
    benchmark::DoNotOptimize(result.indexOf(*probes.front()));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(result.indexOf(*probes[i]));
        i = (i + 1) % probes.size();
    }
}
BENCHMARK(BM_IndexOfAfterFirstCall)->Unit(benchmark::kNanosecond);

void BM_FetchResultBytesPerPhoto(benchmark::State& state)
{
    auto library = PHPhotoLibrary::open(BenchLibrary::shared().path);
    double bytesPerPhoto = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto result = PHAsset::fetchAssets(PHFetchOptions(library));
        const size_t after = mallinfo2().uordblks;
        bytesPerPhoto = double(after - before) / result.count();
    }
    state.counters["bytes_per_photo"] = bytesPerPhoto;
}
BENCHMARK(BM_FetchResultBytesPerPhoto)->Iterations(3)->Unit(benchmark::kMillisecond);

// JPEG files as a camera writes them (4000×3000, EXIF with date, GPS and camera data), made once.
const QStringList& cameraJpegs()
{
    static QTemporaryDir dir;
    static QStringList files = [] {
        std::vector<int> indexes(24);
        for (int i = 0; i < 24; ++i)
            indexes[size_t(i)] = i;
        QtConcurrent::blockingMap(indexes, [](int i) {
            DemoLibraryGenerator::ImageSpec spec;
            spec.seed = quint32(100 + i);
            spec.width = 4000;
            spec.height = 3000;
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
        QStringList list;
        for (int i = 0; i < 24; ++i)
            list.append(dir.filePath(QStringLiteral("DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
        return list;
    }();
    return files;
}

void BM_ImportJpegsOneCore(benchmark::State& state)
{
    const QStringList& files = cameraJpegs();
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    int round = 0;
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Import%1.photolibrary").arg(round++)));
        state.ResumeTiming();
        const auto result = PhotoImporter(library, false).run(files);
        if (result.imported != files.size())
            state.SkipWithError("import failed");
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_ImportJpegsOneCore)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
