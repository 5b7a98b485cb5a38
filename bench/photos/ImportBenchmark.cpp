// Speed of the library tool's import on camera files: 1,000 JPEGs of 4 to 6 MB with full EXIF and XMP, made once
// into the benchmark data folder (MORVANE_BENCH_DATA, else "data" beside this program) and kept for later runs made
// by the same version of the generator (its number is in ".complete"); each title gives the files' measured sizes.
// Reference import on one core, and --copy against cp of the same files to the same disk, both until on disk.

#include "platform/photos/PHPhotoLibrary.h"
#include "tools/photolibrary/MetadataLibrary.h"
#include "tools/photolibrary/PhotoImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <numeric>
#include <unistd.h>

namespace {

constexpr int kFiles = 1000;
constexpr int kBases = 8;
// Raised whenever the files made below change: files made by another version are made again.
constexpr int kGeneratorVersion = 2;

QString dataFolder()
{
    const QString keep = qEnvironmentVariable("MORVANE_BENCH_DATA");
    return (keep.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/data") : keep)
        + QStringLiteral("/camera-jpegs");
}

// 6000×4000 pixels of gradient and sensor-like noise: 4 to 6 MB at quality 90, like a camera's JPEG.
QByteArray baseJpeg(int index)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(quint32(7 + index));
    const int amplitude = 6 + index % 3;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int base = (x * 255 / image.width() + y * 255 / image.height()) / 2;
            const int noise = int(random.bounded(2 * amplitude + 1)) - amplitude;
            line[x] = qRgb(std::clamp(base + noise, 0, 255), std::clamp(255 - base + noise, 0, 255),
                           std::clamp(40 * index + noise, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

Exiv2::URational rational(double value, int denominator)
{
    return Exiv2::URational(uint32_t(std::llround(std::abs(value) * denominator)), uint32_t(denominator));
}

// What a camera writes: dates with sub-seconds and offset, GPS, camera, lens and exposure, orientation, and XMP.
QByteArray cameraFile(const QByteArray& base, int i)
{
    const MetadataLibrary::FileAccess access; // written on several threads
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(base.constData()), long(base.size()));
    Exiv2::ExifData exif;
    const QString date = QStringLiteral("2023:%1:%2 %3:%4:%5")
                             .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                             .arg(8 + i % 12, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0'))
                             .arg((i * 7) % 60, 2, 10, QLatin1Char('0'));
    exif["Exif.Image.Make"] = "Lumetra";
    exif["Exif.Image.Model"] = "LX-7";
    exif["Exif.Image.Orientation"] = uint16_t(i % 10 == 0 ? 6 : 1);
    exif["Exif.Image.DateTime"] = date.toStdString();
    exif["Exif.Photo.DateTimeOriginal"] = date.toStdString();
    exif["Exif.Photo.DateTimeDigitized"] = date.toStdString();
    exif["Exif.Photo.SubSecTimeOriginal"] = std::to_string(i % 100);
    exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
    exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
    exif["Exif.Photo.LensModel"] = "Lumetra 24-70mm f/2.8";
    exif["Exif.Photo.FocalLength"] = rational(24 + i % 47, 1);
    exif["Exif.Photo.FNumber"] = rational(2.8, 10);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, uint32_t(60 + i % 500));
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100 * (1 + i % 32));
    exif["Exif.GPSInfo.GPSLatitude"] = "46/1 " + std::to_string(i % 60) + "/1 1234/100";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLongitude"] = "7/1 " + std::to_string(i % 60) + "/1 5678/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSAltitude"] = rational(400 + i, 10);
    exif["Exif.GPSInfo.GPSAltitudeRef"] = Exiv2::byte(0);
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.CreatorTool"] = "LX-7 Firmware 1.2";
    xmp["Xmp.xmp.Rating"] = std::to_string(i % 6);
    image->setExifData(exif);
    image->setXmpData(xmp);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const long size = io.size();
    Exiv2::DataBuf data = io.read(size);
    io.close();
    return QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_));
}

const QStringList& cameraFiles()
{
    static const QStringList files = [] {
        const QString folder = dataFolder();
        QStringList list;
        for (int i = 0; i < kFiles; ++i)
            list.append(folder + QStringLiteral("/DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        const QString marker = folder + QStringLiteral("/.complete");
        const QByteArray version = QByteArray::number(kGeneratorVersion);
        if (QFile done(marker); done.open(QIODevice::ReadOnly) && done.readAll().trimmed() == version)
            return list;
        std::fprintf(stderr, "Making %d camera JPEGs in %s (once)...\n", kFiles, qPrintable(folder));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        MetadataLibrary::ensureInitialised();
        // Leave room for whatever else runs on the machine.
        QThreadPool::globalInstance()->setMaxThreadCount(std::min(4, QThreadPool::globalInstance()->maxThreadCount()));
        std::vector<int> bases(kBases);
        std::iota(bases.begin(), bases.end(), 0);
        const QVector<QByteArray> baseFiles = QtConcurrent::blockingMapped<QVector<QByteArray>>(bases, baseJpeg);
        std::vector<int> indexes(kFiles);
        std::iota(indexes.begin(), indexes.end(), 0);
        QtConcurrent::blockingMap(indexes, [&](int i) {
            QFile file(list[i]);
            if (!file.open(QIODevice::WriteOnly) || file.write(cameraFile(baseFiles[i % kBases], i)) < 0)
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(list[i]));
        });
        QFile done(marker);
        if (done.open(QIODevice::WriteOnly))
            done.write(version + '\n');
        return list;
    }();
    return files;
}

QString folderOfFiles() { return dataFolder(); }

// The camera files as they are now: all there, and the size of the smallest and the largest (MB); an empty text
// and a reason when one is missing.
struct CameraFiles {
    QString sizes;
    std::string missing;
};
CameraFiles checkCameraFiles()
{
    qint64 smallest = -1;
    qint64 largest = 0;
    for (const QString& path : cameraFiles()) {
        const qint64 size = QFileInfo(path).size();
        if (size <= 0)
            return {{}, "a camera file is missing: " + path.toStdString()};
        smallest = smallest < 0 ? size : std::min(smallest, size);
        largest = std::max(largest, size);
    }
    return {QStringLiteral("%1–%2 MB").arg(double(smallest) / 1e6, 0, 'f', 1).arg(double(largest) / 1e6, 0, 'f', 1), {}};
}

void BM_ImportCameraJpegsByReferenceOneCore(benchmark::State& state)
{
    const QStringList& files = cameraFiles();
    const CameraFiles made = checkCameraFiles();
    if (!benchsummary::check(state, made.missing.empty(), made.missing))
        return;
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QTemporaryDir dir;
    int round = 0;
    std::vector<double> filesPerSecond;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Reference%1.photolibrary").arg(round++)));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const auto result = PhotoImporter(library, false).run({folderOfFiles()});
        filesPerSecond.push_back(files.size() / (double(timer.nsecsElapsed()) / 1e9));
        if (!benchsummary::check(state, result.imported == files.size(), "the import took " + std::to_string(result.imported)
                                     + " of " + std::to_string(files.size()) + " files"))
            break;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const auto rate = benchsummary::spread(filesPerSecond);
    if (!benchsummary::checkRounds(state, rate, 3))
        return;
    benchsummary::addRow({"Import 1,000 camera JPEGs (24 MP, " + made.sizes.toStdString() + ") by reference, one core",
                          benchsummary::formatSpread(rate, 1, "files/s"), "≥ 300 files/s", "", "",
                          rate.median >= 300});
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_ImportCameraJpegsByReferenceOneCore)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

struct Timed {
    double untilExit = -1;
    double untilDurable = -1;
};

// Runs a program to its end, then waits for everything written to be on the disk: the import makes its copies
// durable before it returns, so the peer's copies are timed to the same point.
Timed timedUntilDurable(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    Timed timed;
    timed.untilExit = timer.nsecsElapsed() / 1e9;
    ::sync();
    timed.untilDurable = timer.nsecsElapsed() / 1e9;
    return timed;
}

// The tool with --copy and cp, each copying the same folder to the same disk, starting with nothing dirty and
// timed until the copies are on the disk.
void BM_ImportCameraJpegsWithCopyAgainstCp(benchmark::State& state)
{
    const CameraFiles made = checkCameraFiles();
    if (!benchsummary::check(state, made.missing.empty(), made.missing))
        return;
    const QString target = dataFolder() + QStringLiteral("/../copies");
    const QString tool = QStringLiteral(PHOTOLIBRARY_BINARY);
    std::vector<double> toolTimes, toolExits, cpTimes, cpExits, ratios;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // They take turns going first. Each starts on the same footing: what the turn before wrote is deleted (the
        // disk frees its blocks during the sync), and nothing is waiting to be written.
        Timed withTool, withCp;
        for (int turn = 0; turn < 2; ++turn) {
            QDir(target).removeRecursively();
            QDir().mkpath(target);
            const QString library = target + QStringLiteral("/Copy.photolibrary");
            const bool toolsTurn = (turn + round) % 2 == 0;
            if (toolsTurn)
                benchsummary::runProcess({tool.toStdString(), "create", library.toStdString()});
            ::sync();
            if (toolsTurn)
                withTool = timedUntilDurable(tool, {"import", library, folderOfFiles(), "--copy"});
            else
                withCp = timedUntilDurable(QStringLiteral("cp"), {"-r", folderOfFiles(), target + QStringLiteral("/cp")});
        }
        ++round;
        state.ResumeTiming();
        state.SetIterationTime(std::max(withTool.untilDurable, 0.0));
        if (!benchsummary::check(state, withTool.untilDurable >= 0 && withCp.untilDurable >= 0, "a copy failed"))
            break;
        toolTimes.push_back(withTool.untilDurable);
        toolExits.push_back(withTool.untilExit);
        cpTimes.push_back(withCp.untilDurable);
        cpExits.push_back(withCp.untilExit);
        ratios.push_back(withCp.untilDurable / withTool.untilDurable);
    }
    QDir(target).removeRecursively();
    if (!benchsummary::checkRounds(state, benchsummary::spread(ratios), 5))
        return;
    // Medians of the rounds; "exit" is when the process ended, before the closing sync.
    state.counters["tool_s"] = benchsummary::spread(toolTimes).median;
    state.counters["tool_exit_s"] = benchsummary::spread(toolExits).median;
    state.counters["cp_s"] = benchsummary::spread(cpTimes).median;
    state.counters["cp_exit_s"] = benchsummary::spread(cpExits).median;
    const auto ratio = benchsummary::spread(ratios);
    benchsummary::addRow({"Import 1,000 camera JPEGs (" + made.sizes.toStdString()
                              + ") with --copy (photolibrary process, until on disk)",
                          benchsummary::formatSpread(benchsummary::spread(toolTimes), 1, "s"), "≤ 1.2× the peer's time",
                          "`cp -r` of the same folder to the same disk, then `sync`; both timed until their copies "
                          "are on disk, nothing dirty at the start, turns alternate",
                          ratio, ratio.median >= 1 / 1.2});
}
BENCHMARK(BM_ImportCameraJpegsWithCopyAgainstCp)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
