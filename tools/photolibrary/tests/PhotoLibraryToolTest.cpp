#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/plist/PropertyList.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "tools/photolibrary/LibraryReport.h"
#include "tools/photolibrary/PhotoImporter.h"
#include "tools/photolibrary/PhotoMetadataReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PhotoLibraryToolTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString writePhoto(const QString& name, const DemoLibraryGenerator::ImageSpec& spec)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        EXPECT_TRUE(DemoLibraryGenerator::writeImage(path, spec, &error)) << error.toStdString();
        return path;
    }

    static DemoLibraryGenerator::ImageSpec fullSpec(quint32 seed)
    {
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = 160;
        spec.height = 120;
        spec.seed = seed;
        spec.localDateTime = "2021:03:04 07:05:09";
        spec.offset = "+02:00";
        spec.hasLocation = true;
        spec.latitude = -33.9249;
        spec.longitude = 18.4241;
        spec.altitude = 15;
        spec.make = "Lumetra";
        spec.model = "LX-7";
        spec.lens = "24-70mm";
        spec.focalLength = 35;
        spec.aperture = 2.8;
        spec.exposureTime = 1.0 / 250;
        spec.iso = 400;
        return spec;
    }

    PHPhotoLibraryPtr makeLibrary(const QString& name = "Import.photolibrary")
    {
        QString error;
        auto library = PHPhotoLibrary::create(dir.filePath(name), &error);
        EXPECT_TRUE(library) << error.toStdString();
        return library;
    }

    static QPair<int, QString> runTool(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(PHOTOLIBRARY_BINARY), arguments);
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
    }
};

TEST_F(PhotoLibraryToolTest, ReadsDateZoneSizeGpsCameraAndLensFromExif)
{
    const QString path = writePhoto("in/IMG_0001.JPG", fullSpec(7));
    PHAssetRecord record;
    QString error;
    ASSERT_TRUE(PhotoMetadataReader::read(path, record, &error)) << error.toStdString();
    EXPECT_EQ(record.originalFilename, QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(record.mediaType, PHAssetMediaType::Image);
    EXPECT_EQ(record.pixelWidth, 160);
    EXPECT_EQ(record.pixelHeight, 120);
    EXPECT_EQ(record.timeZoneIdentifier, QStringLiteral("UTC+02:00"));
    ASSERT_TRUE(record.creationDate);
    EXPECT_EQ(*record.creationDate, QDateTime(QDate(2021, 3, 4), QTime(5, 5, 9), Qt::UTC));
    ASSERT_TRUE(record.location);
    EXPECT_NEAR(record.location->latitude, -33.9249, 1e-4);
    EXPECT_NEAR(record.location->longitude, 18.4241, 1e-4);
    EXPECT_NEAR(record.location->altitude, 15, 0.1);
    EXPECT_EQ(record.extended.cameraMake, QStringLiteral("Lumetra"));
    EXPECT_EQ(record.extended.cameraModel, QStringLiteral("LX-7"));
    EXPECT_EQ(record.extended.lensModel, QStringLiteral("24-70mm"));
    EXPECT_EQ(record.extended.iso, 400);
    ASSERT_TRUE(record.extended.exposureTime);
    EXPECT_NEAR(*record.extended.exposureTime, 0.004, 1e-6);
    EXPECT_NEAR(record.extended.aperture.value_or(0), 2.8, 1e-6);
    EXPECT_GT(record.fileSize.value_or(0), 0);
}

TEST_F(PhotoLibraryToolTest, ImportsFoldersInPlaceSkipsDuplicatesAndReportsBrokenFiles)
{
    writePhoto("in/a.jpg", fullSpec(1));
    writePhoto("in/sub/b.jpg", fullSpec(2));
    QFile::copy(dir.filePath("in/a.jpg"), dir.filePath("in/sub/a-copy.jpg"));
    QFile video(dir.filePath("in/clip.mp4"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write(QByteArray(2048, 'v'));
    video.close();
    QFile broken(dir.filePath("in/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    QFile text(dir.filePath("in/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("ignored in folders");
    text.close();

    auto library = makeLibrary();
    const auto result = PhotoImporter(library, false).run({dir.filePath("in")});
    EXPECT_TRUE(result.fatal.isEmpty()) << result.fatal.toStdString();
    EXPECT_EQ(result.imported, 3);   // a, b and the video
    EXPECT_EQ(result.duplicates, 1); // the copy of a
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures.first().contains("broken.jpg"));

    const auto assets = PHAsset::fetchAssets(PHFetchOptions(library));
    EXPECT_EQ(assets.count(), 3);
    int videos = 0;
    for (const auto& asset : assets) {
        EXPECT_TRUE(asset->originalPath().startsWith(dir.filePath("in"))) << asset->originalPath().toStdString();
        videos += asset->mediaType() == PHAssetMediaType::Video;
    }
    EXPECT_EQ(videos, 1);

    // Importing again adds nothing.
    const auto again = PhotoImporter(library, false).run({dir.filePath("in/a.jpg"), dir.filePath("in/sub")});
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.duplicates, 3);
}

TEST_F(PhotoLibraryToolTest, CopyPutsOriginalsInsideTheLibrary)
{
    const QString source = writePhoto("in/c.jpg", fullSpec(3));
    auto library = makeLibrary();
    const auto result = PhotoImporter(library, true).run({source});
    ASSERT_EQ(result.imported, 1);
    const auto asset = PHAsset::fetchAssets(PHFetchOptions(library)).firstObject();
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->originalPath().startsWith(library->originalsPath())) << asset->originalPath().toStdString();
    EXPECT_TRUE(QFile::exists(asset->originalPath()));
    EXPECT_TRUE(QFile::exists(source));
}

TEST_F(PhotoLibraryToolTest, BadPathChangesNothing)
{
    const QString good = writePhoto("in/d.jpg", fullSpec(4));
    auto library = makeLibrary();
    const auto result = PhotoImporter(library, false).run({good, dir.filePath("missing")});
    EXPECT_TRUE(result.fatal.contains("No such file or folder")) << result.fatal.toStdString();
    EXPECT_EQ(PHAsset::fetchAssets(PHFetchOptions(library)).count(), 0);
}

TEST_F(PhotoLibraryToolTest, UseWritesTheBookmarkAndKeepsOtherKeys)
{
    QDir().mkpath(QFileInfo(PHPhotosPreferences::path()).absolutePath());
    ASSERT_TRUE(PropertyList::write(PHPhotosPreferences::path(), QVariantMap{{"other", QStringLiteral("kept")}}));
    auto library = makeLibrary();
    QString error;
    ASSERT_TRUE(PHPhotosPreferences::setCurrentLibrary(library->path(), &error)) << error.toStdString();
    const auto stored = PropertyList::read(PHPhotosPreferences::path());
    ASSERT_TRUE(stored);
    const QVariantMap map = stored->toMap();
    EXPECT_EQ(map.value("other").toString(), "kept");
    EXPECT_EQ(map.value("IPXDefaultLibraryURLBookmark").toByteArray(), library->path().toUtf8());
    EXPECT_EQ(PHPhotosPreferences::currentLibraryPath(), library->path());
    EXPECT_FALSE(PHPhotosPreferences::resolveBookmark("relative/path"));
}

TEST_F(PhotoLibraryToolTest, DemoLibraryHasEveryKindOfContent)
{
    QString error;
    const QString path = dir.filePath("Demo.photolibrary");
    ASSERT_TRUE(DemoLibraryGenerator::generate(path, 12, &error)) << error.toStdString();
    auto library = PHPhotoLibrary::open(path, &error);
    ASSERT_TRUE(library) << error.toStdString();
    const QString info = LibraryReport::info(library);
    EXPECT_TRUE(info.contains("Photos: 12 (")) << info.toStdString();
    EXPECT_TRUE(info.contains("Keywords: 13")) << info.toStdString();
    EXPECT_TRUE(info.contains("Albums: 8, folders: 2, user smart albums: 1, shared albums: 2")) << info.toStdString();
    const QString dump = LibraryReport::dump(library);
    for (const char* expected : {"Folder \"Travel\"", "Folder \"Americas\"", "Smart album \"Favourites\"",
                                 "\"From a friend\"  not owned", "\"5 Star\"  shortcut 5", "\"Recents\"  subtype 209"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;

    // The same count gives the same library.
    const QString other = dir.filePath("Again.photolibrary");
    ASSERT_TRUE(DemoLibraryGenerator::generate(other, 12, &error));
    auto second = PHPhotoLibrary::open(other);
    EXPECT_EQ(LibraryReport::info(second).section('\n', 2), info.section('\n', 2));
}

TEST_F(PhotoLibraryToolTest, CommandLineExitsNonZeroWithAMessage)
{
    const struct {
        QStringList arguments;
        int status;
        const char* output;
    } cases[] = {
        {{}, 2, "usage: photolibrary"},
        {{"frobnicate", "x"}, 2, "usage: photolibrary"},
        {{"info", dir.filePath("Missing.photolibrary")}, 1, "No photo library at"},
        {{"create", dir.filePath("NoSuffix")}, 1, "must end in"},
        {{"import", dir.filePath("Missing.photolibrary"), dir.path()}, 1, "No photo library at"},
        {{"demo", dir.filePath("X.photolibrary"), "--photos", "many"}, 1, "--photos needs a number"},
        {{"create", dir.filePath("Made.photolibrary")}, 0, "Made the library"},
        {{"create", dir.filePath("Made.photolibrary")}, 1, "already exists"},
        {{"import", dir.filePath("Made.photolibrary"), dir.filePath("nothing-here")}, 1, "No such file or folder"},
        {{"info", dir.filePath("Made.photolibrary")}, 0, "Photos: 0"},
    };
    for (const auto& c : cases) {
        const auto [status, output] = runTool(c.arguments);
        EXPECT_EQ(status, c.status) << c.arguments.join(' ').toStdString() << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.output))) << output.toStdString();
    }
}

// Many import threads meeting the XMP parser at once once crashed or hung the tool; each run is a new process, so
// the parser's one-time set-up happens again every time.
TEST_F(PhotoLibraryToolTest, RepeatedFolderImportsOfXmpFilesNeverCrashOrHang)
{
    constexpr int kFiles = 12;
    for (int i = 0; i < kFiles; ++i) {
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = 32;
        spec.height = 24;
        spec.seed = quint32(500 + i);
        spec.tags = {{"Xmp.photoshop.DateCreated", QStringLiteral("2003-08-12T17:%1:13-07:00").arg(10 + i)},
                     {"Xmp.dc.subject", "Stress"},
                     {"Xmp.xmp.CreatorTool", "Tester"}};
        writePhoto(QStringLiteral("xmp/IMG_%1.jpg").arg(i), spec);
    }
    const QString library = dir.filePath("Stress.photolibrary");
    ASSERT_EQ(runTool({"create", library}).first, 0);
    // Every run reads every file on several threads; after the first, all of them are duplicates.
    for (int run = 0; run < 50; ++run) {
        QProcess process;
        process.start(QStringLiteral(PHOTOLIBRARY_BINARY), {"import", library, dir.filePath("xmp")});
        ASSERT_TRUE(process.waitForFinished(60000)) << "run " << run << " hangs";
        const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "run " << run << " crashed: " << output.toStdString();
        ASSERT_EQ(process.exitCode(), 0) << "run " << run << ": " << output.toStdString();
        const QString expected = run == 0 ? QStringLiteral("Imported %1 item(s), skipped 0").arg(kFiles)
                                          : QStringLiteral("Imported 0 item(s), skipped %1").arg(kFiles);
        ASSERT_TRUE(output.contains(expected)) << output.toStdString();
    }
}

} // namespace
