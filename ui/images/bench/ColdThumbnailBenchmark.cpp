// Cold 256-pixel thumbnails of camera-sized JPEGs (12 megapixels, 4 to 6 MB, with EXIF orientation, date and
// camera) against `djpeg -scale 1/8` on the same files: one core (every thread of ours and each djpeg process
// pinned to the same CPU) and all cores (our decoding pool against djpeg started by `xargs -P<cores>`). Timed is
// what the user waits for: from the request to the decoded, scaled, upright image delivered on the main thread.
// "Cold": nothing of the photo in our memory or disk thumbnail cache (each round asks for photos the library has
// never shown); the files themselves are in the page cache for both sides.

#include "platform/photos/PHImageManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tools/photolibrary/MetadataLibrary.h"

#include "bench/support/BenchSummary.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kFiles = 16;
constexpr int kOneCoreRounds = 7;
constexpr int kAllCoresRounds = 9;
constexpr QSize kThumbnail(256, 256);

// Made afresh once per run: MORVANE_BENCH_DATA, else "data" beside this program.
QString dataFolder()
{
    const QString keep = qEnvironmentVariable("MORVANE_BENCH_DATA");
    return (keep.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/data") : keep)
        + QStringLiteral("/thumbnail-camera-jpegs");
}

// A fast, seeded generator: the pictures are the same in every run.
struct XorShift {
    quint64 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return quint32(state >> 11);
    }
};

// A landscape with detail at every scale, as a camera sees one: a graded sky over a wavy horizon, ground textured by
// several octaves of value noise, and sensor noise on every pixel.
QImage landscape(int width, int height, quint32 seed)
{
    const int grain = 9 + int(seed % 4); // cameras and scenes differ in noise, and so files in size
    XorShift random{0x9E3779B97F4A7C15ull ^ seed};
    struct Octave {
        int cell;
        float amplitude;
        int columns;
        std::vector<float> grid;
    };
    std::vector<Octave> octaves;
    const std::pair<int, float> scales[] = {{400, 1.0f}, {97, 0.6f}, {23, 0.45f}, {6, 0.35f}};
    for (const auto& [cell, amplitude] : scales) {
        Octave octave{cell, amplitude, width / cell + 2, {}};
        octave.grid.resize(size_t(octave.columns) * size_t(height / cell + 2));
        for (float& value : octave.grid)
            value = float(random.next() & 0xffff) / 65535.f;
        octaves.push_back(std::move(octave));
    }
    const float tint = float(seed % 7) * 9.f;
    std::vector<int> horizon(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        horizon[size_t(x)] = int(height * (0.45 + 0.08 * std::sin(x * 0.0031 + seed) + 0.04 * std::sin(x * 0.017 + 2.0 * seed)));
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            float texture = 0;
            for (const Octave& o : octaves) {
                const float fx = float(x) / float(o.cell), fy = float(y) / float(o.cell);
                const int ix = int(fx), iy = int(fy);
                const float ax = fx - float(ix), ay = fy - float(iy);
                const float* top = &o.grid[size_t(iy) * size_t(o.columns) + size_t(ix)];
                const float* bottom = top + o.columns;
                texture += o.amplitude * ((top[0] * (1 - ax) + top[1] * ax) * (1 - ay) + (bottom[0] * (1 - ax) + bottom[1] * ax) * ay);
            }
            const int noise = int(random.next() % quint32(2 * grain + 1)) - grain;
            int r, g, b;
            if (y < horizon[size_t(x)]) {
                const float k = float(y) / float(height);
                r = int(90 + 80 * k + 20 * texture);
                g = int(140 + 60 * k + 20 * texture);
                b = int(220 - 30 * k + 10 * texture);
            } else {
                const float k = float(y - horizon[size_t(x)]) / float(height);
                r = int(70 + tint + 64 * texture - 40 * k);
                g = int(90 + 80 * texture - 30 * k);
                b = int(40 + 40 * texture);
            }
            line[x] = qRgb(std::clamp(r + noise, 0, 255), std::clamp(g + noise, 0, 255), std::clamp(b + noise, 0, 255));
        }
    }
    return image;
}

// EXIF orientation of file i: mostly upright, some turned either way or upside down, as a camera's are.
int orientationOf(int i)
{
    constexpr int kOrientations[8] = {1, 6, 1, 8, 1, 3, 1, 6};
    return kOrientations[i % 8];
}

// The picture as a camera writes it: quality 93, then EXIF with orientation, dates and camera.
QByteArray cameraJpeg(int i)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(93);
        writer.write(landscape(4000, 3000, quint32(1000 + i)));
    }
    const MetadataLibrary::FileAccess access; // written on several threads
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    Exiv2::ExifData exif;
    const std::string date = QStringLiteral("2024:%1:%2 %3:%4:%5")
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(8 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                                 .arg((i * 7) % 60, 2, 10, QLatin1Char('0'))
                                 .toStdString();
    exif["Exif.Image.Make"] = "Lumetra";
    exif["Exif.Image.Model"] = "LX-7";
    exif["Exif.Image.Orientation"] = uint16_t(orientationOf(i));
    exif["Exif.Image.DateTime"] = date;
    exif["Exif.Photo.DateTimeOriginal"] = date;
    exif["Exif.Photo.DateTimeDigitized"] = date;
    exif["Exif.Photo.OffsetTimeOriginal"] = "+01:00";
    exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, uint32_t(125 + i));
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100 * (1 + i % 16));
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const Exiv2::DataBuf data = io.read(long(io.size()));
    io.close();
    return QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_));
}

// The camera files and a library to show them from.
struct CameraFiles {
    QStringList files;
    QString list;  // one path a line, for xargs
    QString tiny;  // an 8×8 JPEG: what djpeg costs before any decoding
    qint64 smallest = 0, largest = 0;
    PHPhotoLibraryPtr library;

    CameraFiles()
    {
        const QString folder = dataFolder();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (int i = 0; i < kFiles; ++i)
            files.append(folder + QStringLiteral("/DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        MetadataLibrary::ensureInitialised();
        std::vector<qint64> sizes(kFiles, 0);
        QThreadPool pool; // leaves room for whatever else runs on the machine
        pool.setMaxThreadCount(std::min(4, QThread::idealThreadCount()));
        for (int i = 0; i < kFiles; ++i) {
            pool.start([this, i, &sizes] {
                QFile file(files[i]);
                const QByteArray bytes = cameraJpeg(i);
                // Written through, so no write-back runs while the rounds are timed; the pages stay cached.
                if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0)
                    sizes[size_t(i)] = bytes.size();
            });
        }
        pool.waitForDone();
        smallest = *std::min_element(sizes.begin(), sizes.end());
        largest = *std::max_element(sizes.begin(), sizes.end());
        if (smallest <= 0)
            return;
        QFile listFile(folder + QStringLiteral("/files.txt"));
        if (listFile.open(QIODevice::WriteOnly))
            listFile.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
        list = listFile.fileName();

        tiny = folder + QStringLiteral("/tiny.jpg");
        QImage(8, 8, QImage::Format_RGB32).save(tiny, "jpeg");
        library = PHPhotoLibrary::create(folder + QStringLiteral("/Thumbnails.photolibrary"));
    }

    bool ready() const { return smallest > 0 && library; }

    // Photos of the files that the library has never shown, one set per round (and one to warm up with), made
    // before the rounds are timed.
    std::vector<std::vector<PHAssetPtr>> freshPhotos(int sets)
    {
        std::vector<std::vector<PHAssetPtr>> made;
        PHLibraryBuilder builder(library);
        for (int set = 0; set < sets; ++set) {
            std::vector<PHAssetPtr> assets;
            for (int i = 0; i < kFiles; ++i) {
                const bool turned = orientationOf(i) >= 5;
                PHAssetRecord record;
                record.originalPath = files[i];
                record.pixelWidth = turned ? 3000 : 4000;
                record.pixelHeight = turned ? 4000 : 3000;
                record.orientation = orientationOf(i);
                assets.push_back(builder.addAsset(record));
            }
            made.push_back(std::move(assets));
        }
        builder.commit();
        return made;
    }
    std::string describe() const
    {
        char text[96];
        std::snprintf(text, sizeof text, "%d files of 4000×3000, %.1f–%.1f MB", kFiles, double(smallest) / 1e6,
                      double(largest) / 1e6);
        return text;
    }
};

CameraFiles& cameraFiles()
{
    static CameraFiles files;
    return files;
}

// Every thread of this process, and so every thread and process it starts afterwards, on the CPUs of `set`.
void pinAllThreads(const cpu_set_t& set)
{
    const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads)
        sched_setaffinity(pid_t(thread.toInt()), sizeof set, &set);
}

// Each photo's thumbnail requested as the grid requests its thumbnails, then waited for on the main thread:
// one after the other, or all at once. False when one did not arrive upright at the thumbnail size.
bool requestThumbnails(PHImageManager& manager, const std::vector<PHAssetPtr>& assets, bool allAtOnce)
{
    PHImageRequestOptions options;
    options.deliveryMode = PHImageRequestOptions::DeliveryMode::Opportunistic;
    options.resizeMode = PHImageRequestOptions::ResizeMode::Fast;
    options.networkAccessAllowed = true;
    bool ok = true;
    size_t delivered = 0;
    size_t waitingFor = 0;
    QEventLoop loop;
    const auto ask = [&](const PHAssetPtr& asset) {
        const QSize upright(asset->pixelWidth() > asset->pixelHeight() ? 256 : 192,
                            asset->pixelWidth() > asset->pixelHeight() ? 192 : 256);
        manager.requestImage(asset, kThumbnail, PHImageContentMode::AspectFit, options,
                             [&, upright](const QImage& image, const PHImageResultInfo& info) {
                                 if (info.degraded)
                                     return;
                                 ok = ok && image.size() == upright;
                                 if (++delivered == waitingFor)
                                     loop.quit();
                             });
    };
    if (allAtOnce) {
        waitingFor = assets.size();
        for (const PHAssetPtr& asset : assets)
            ask(asset);
        if (delivered < waitingFor)
            loop.exec();
    } else {
        for (const PHAssetPtr& asset : assets) {
            ++waitingFor;
            ask(asset);
            if (delivered < waitingFor)
                loop.exec();
        }
    }
    return ok;
}

std::vector<std::string> djpegOneEighth() { return {"djpeg", "-scale", "1/8", "-outfile", "/dev/null"}; }

void BM_ColdThumbnailsOneCoreAgainstDjpeg(benchmark::State& state)
{
    CameraFiles& camera = cameraFiles();
    if (!benchsummary::check(state, camera.ready(), "cannot make the camera files"))
        return;
    if (!benchsummary::check(state, benchsummary::havePeer("djpeg"), "djpeg is not installed (bench/run installs libjpeg-turbo-progs)"))
        return;
    cpu_set_t everywhere;
    sched_getaffinity(0, sizeof everywhere, &everywhere);
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    PHCachingImageManager manager;
    for (auto _ : state) {
        const auto photos = camera.freshPhotos(kOneCoreRounds + 1);
        pinAllThreads(one);
        bool ok = true;
        size_t round = 0;
        const auto ours = [&] { ok = requestThumbnails(manager, photos[round++], false) && ok; };
        const auto peer = [&] {
            for (const QString& file : std::as_const(camera.files)) {
                std::vector<std::string> argv = djpegOneEighth();
                argv.push_back(file.toStdString());
                ok = benchsummary::runProcess(argv) == 0 && ok;
            }
        };
        ours(); // warming up: threads started, code paged in
        peer();
        const auto paired = benchsummary::interleave(kOneCoreRounds, ours, peer);
        std::vector<std::string> tinyArgv = djpegOneEighth();
        tinyArgv.push_back(camera.tiny.toStdString());
        const benchsummary::Spread start = benchsummary::repeat(kFiles, [&] { benchsummary::runProcess(tinyArgv); });
        pinAllThreads(everywhere);
        benchsummary::check(state, ok, "a thumbnail or a djpeg run failed");
        benchsummary::Spread perFile = paired.ours;
        for (double* value : {&perFile.median, &perFile.min, &perFile.max})
            *value /= kFiles;
        state.counters["ours_ms_per_file"] = perFile.median * 1e3;
        state.counters["djpeg_ms_per_file"] = paired.peer.median / kFiles * 1e3;
        state.counters["djpeg_start_ms"] = start.median * 1e3;
        state.counters["ratio"] = paired.ratio.median;
        state.counters["ratio_min"] = paired.ratio.min;
        state.counters["ratio_max"] = paired.ratio.max;
        benchsummary::addRow({"Cold 256-px thumbnail of a 12-MP camera JPEG, one core (per file)",
                              benchsummary::formatSpread(perFile, 1e3, "ms"), "≥ 1.0× the peer's speed",
                              "`djpeg -scale 1/8 -outfile /dev/null FILE`, one process per file, one after the other; " +
                                  camera.describe() + "; ours and djpeg pinned to CPU " + std::to_string(cpu) +
                                  "; files in the page cache for both; djpeg's start-up alone (an 8×8 file): " +
                                  benchsummary::formatSpread(start, 1e3, "ms"),
                              paired.ratio, paired.ratio.median >= 1.0});
    }
}
BENCHMARK(BM_ColdThumbnailsOneCoreAgainstDjpeg)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ColdThumbnailsAllCoresAgainstDjpeg(benchmark::State& state)
{
    CameraFiles& camera = cameraFiles();
    if (!benchsummary::check(state, camera.ready(), "cannot make the camera files"))
        return;
    if (!benchsummary::check(state, benchsummary::havePeer("djpeg") && benchsummary::havePeer("xargs"), "djpeg is not installed (bench/run installs libjpeg-turbo-progs)"))
        return;
    const int cores = QThread::idealThreadCount();
    PHCachingImageManager manager;
    for (auto _ : state) {
        const auto photos = camera.freshPhotos(kAllCoresRounds + 1);
        bool ok = true;
        size_t round = 0;
        std::vector<std::string> xargs = {"xargs", "-d", "\n", "-a", camera.list.toStdString(), "-P",
                                          std::to_string(cores), "-n", "1"};
        for (const std::string& argument : djpegOneEighth())
            xargs.push_back(argument);
        const auto ours = [&] { ok = requestThumbnails(manager, photos[round++], true) && ok; };
        const auto peer = [&] { ok = benchsummary::runProcess(xargs) == 0 && ok; };
        ours();
        peer();
        const auto paired = benchsummary::interleave(kAllCoresRounds, ours, peer);
        benchsummary::check(state, ok, "a thumbnail or a djpeg run failed");
        state.counters["ours_ms"] = paired.ours.median * 1e3;
        state.counters["djpeg_ms"] = paired.peer.median * 1e3;
        state.counters["ratio"] = paired.ratio.median;
        state.counters["ratio_min"] = paired.ratio.min;
        state.counters["ratio_max"] = paired.ratio.max;
        benchsummary::addRow({"Cold 256-px thumbnails of " + std::to_string(kFiles) + " 12-MP camera JPEGs, all " +
                                  std::to_string(cores) + " cores (all requested at once)",
                              benchsummary::formatSpread(paired.ours, 1e3, "ms"), "≥ 0.8× the peer's speed",
                              "`xargs -P" + std::to_string(cores) +
                                  " -n 1 djpeg -scale 1/8 -outfile /dev/null` over the same files; " + camera.describe() +
                                  "; files in the page cache for both",
                              paired.ratio, paired.ratio.median >= 0.8});
    }
}
BENCHMARK(BM_ColdThumbnailsAllCoresAgainstDjpeg)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
