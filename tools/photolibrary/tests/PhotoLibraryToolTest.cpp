/*
 * Tests the photo library tool from both sides: some tests call the reader, importer, report and
 * demo generator directly, others start the built program and judge its exit code and text. The
 * usual path is to write pictures with chosen metadata, import them into a new library, then fetch
 * the assets back and compare them with what was written. Photos and libraries are made under the
 * fixture's temporary folder. The later tests repeat imports many times, on several threads and in
 * fresh processes, because what they look for shows up only now and then. Helpers for describing
 * records and building a camera card sit just before the tests that use them.
 */
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/plist/PropertyList.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "tools/photolibrary/FileContent.h"
#include "tools/photolibrary/LibraryReport.h"
#include "tools/photolibrary/PhotoImporter.h"
#include "tools/photolibrary/PhotoMetadataReader.h"
#include "platform/testing/ScopedLocale.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Googletest builds a new fixture for each test, so each starts with an empty temporary folder
// that is deleted when the test ends. Names such as in/a.jpg can therefore be reused between tests
// without clashing.
class PhotoLibraryToolTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // The name may hold subfolders, as in "in/sub/b.jpg"; they are made first. A failed write is
    // recorded without stopping the test, since a function that returns a value cannot use ASSERT,
    // so the path comes back even when no picture was written.
    QString writePhoto(const QString& name, const DemoLibraryGenerator::ImageSpec& spec)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        EXPECT_TRUE(DemoLibraryGenerator::writeImage(path, spec, &error)) << error.toStdString();
        return path;
    }

    // Two specs differ only by their seed, and the import tests count on different seeds giving
    // different bytes: equal files would be taken as duplicates. The fixed values are repeated as
    // expectations in several tests, so changing one here means changing those too. The clock time
    // 07:05:09 at +02:00, for example, is expected as 05:05:09 UTC.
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

    // Returns a null pointer when the library cannot be made, after recording the reason as a
    // failure. A test that makes more than one library has to pass different names.
    PHPhotoLibraryPtr makeLibrary(const QString& name = "Import.photolibrary")
    {
        QString error;
        auto library = PHPhotoLibrary::create(dir.filePath(name), &error);
        EXPECT_TRUE(library) << error.toStdString();
        return library;
    }

    // Runs the built program and waits up to a minute for it. Standard output comes first in the
    // returned text and standard error after it, so the order of lines across the two streams is
    // lost; tests can look for a line but not for its place relative to the other stream.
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
    // Names of the Etc/GMT kind carry the reversed POSIX sign: a clock two hours ahead of UTC,
    // +02:00, is "Etc/GMT-2".
    EXPECT_EQ(record.timeZoneIdentifier, QStringLiteral("Etc/GMT-2"));
    ASSERT_TRUE(record.creationDate);
    // The stored date is the instant, not the camera's clock: 07:05:09 minus the two hours of the
    // offset is 05:05:09 UTC.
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
    // The exposure was written as 1/250 of a second, which is 0.004.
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
    // These bytes are no playable video, yet the file is expected to be imported as one, whereas
    // the JPEG with false content below is expected to fail.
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
    // The second constructor argument chooses the mode: false leaves originals where they are and
    // records their paths, true copies them into the library.
    const auto result = PhotoImporter(library, false).run({dir.filePath("in")});
    EXPECT_TRUE(result.fatal.isEmpty()) << result.fatal.toStdString();
    EXPECT_EQ(result.imported, 3);   // a, b and the video
    EXPECT_EQ(result.duplicates, 1); // the copy of a
    ASSERT_EQ(result.failures.size(), 1);
    // The text file must not be counted anywhere: with one failure, and that one naming
    // broken.jpg, notes.txt was passed over silently.
    EXPECT_TRUE(result.failures.first().contains("broken.jpg"));

    const auto assets = PHAsset::fetchAssets(PHFetchOptions(library));
    EXPECT_EQ(assets.count(), 3);
    int videos = 0;
    for (const auto& asset : assets) {
        EXPECT_TRUE(asset->originalPath().startsWith(dir.filePath("in"))) << asset->originalPath().toStdString();
        // Adds one for a video and nothing for a photo, as the comparison converts to 1 or 0.
        videos += asset->mediaType() == PHAssetMediaType::Video;
    }
    EXPECT_EQ(videos, 1);

    // Importing again adds nothing.
    const auto again = PhotoImporter(library, false).run({dir.filePath("in/a.jpg"), dir.filePath("in/sub")});
    // The paths name three files, a.jpg, b.jpg and a-copy.jpg, and each matches content already in
    // the library. Both single files and folders are accepted in one run.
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
    // With copying on, the asset must point at the copy under the originals folder, while the
    // source file stays where it was.
    EXPECT_TRUE(asset->originalPath().startsWith(library->originalsPath())) << asset->originalPath().toStdString();
    EXPECT_TRUE(QFile::exists(asset->originalPath()));
    EXPECT_TRUE(QFile::exists(source));
}

// Copies are made while later files are still being decided on. When a file cannot be copied, a later file with
// the same bytes is not a duplicate of it (nothing of it is in the library): it fails the same way. A plain file
// where the originals folder belongs makes every copy fail, as root too.
TEST_F(PhotoLibraryToolTest, FileLikeOneWhoseCopyFailedFailsToo)
{
    const QString a = writePhoto("copyfail/a.jpg", fullSpec(5));
    ASSERT_TRUE(QFile::copy(a, dir.filePath("copyfail/a2.jpg")));
    writePhoto("copyfail/b.jpg", fullSpec(6));
    auto library = makeLibrary();
    // The folder has to go before a file can take its path. Opening that file for writing creates
    // it empty, and from then on no folder or copy can be made beneath it. Permissions would not
    // do for this, because root ignores them.
    ASSERT_TRUE(QDir(library->originalsPath()).removeRecursively());
    QFile blocker(library->originalsPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const auto result = PhotoImporter(library, true).run({dir.filePath("copyfail")});
    EXPECT_EQ(result.imported, 0);
    EXPECT_EQ(result.duplicates, 0);
    // Three failures and no duplicates show that a2.jpg was not written off as a copy of a.jpg,
    // although their bytes are equal. Had it been skipped, the user would believe its content was
    // in the library.
    ASSERT_EQ(result.failures.size(), 3) << result.failures.join('\n').toStdString();
    // In the files' order, each with the reason.
    EXPECT_TRUE(result.failures[0].startsWith(a + ": cannot write into the library")) << result.failures[0].toStdString();
    EXPECT_TRUE(result.failures[1].startsWith(dir.filePath("copyfail/a2.jpg") + ": cannot write into the library"))
        << result.failures[1].toStdString();
    EXPECT_TRUE(result.failures[2].startsWith(dir.filePath("copyfail/b.jpg") + ": ")) << result.failures[2].toStdString();
    EXPECT_EQ(PHAsset::fetchAssets(PHFetchOptions(library)).count(), 0);
}

TEST_F(PhotoLibraryToolTest, BadPathChangesNothing)
{
    const QString good = writePhoto("in/d.jpg", fullSpec(4));
    auto library = makeLibrary();
    // The good file comes first on purpose. The library must still be empty afterwards, so paths
    // have to be checked before anything is imported, not as each one is reached.
    const auto result = PhotoImporter(library, false).run({good, dir.filePath("missing")});
    EXPECT_TRUE(result.fatal.contains("No such file or folder")) << result.fatal.toStdString();
    EXPECT_EQ(PHAsset::fetchAssets(PHFetchOptions(library)).count(), 0);
}

TEST_F(PhotoLibraryToolTest, UseWritesTheBookmarkAndKeepsOtherKeys)
{
    QDir().mkpath(QFileInfo(PHPhotosPreferences::path()).absolutePath());
    // A property list with an unrelated key is put in place first, so the test can tell an update
    // of the file from a rewrite that drops what others stored there.
    ASSERT_TRUE(PropertyList::write(PHPhotosPreferences::path(), QVariantMap{{"other", QStringLiteral("kept")}}));
    auto library = makeLibrary();
    QString error;
    ASSERT_TRUE(PHPhotosPreferences::setCurrentLibrary(library->path(), &error)) << error.toStdString();
    const auto stored = PropertyList::read(PHPhotosPreferences::path());
    ASSERT_TRUE(stored);
    const QVariantMap map = stored->toMap();
    EXPECT_EQ(map.value("other").toString(), "kept");
    // The bookmark is held as the plain UTF-8 bytes of the library's path, and reading the current
    // library must give back the same path.
    EXPECT_EQ(map.value("IPXDefaultLibraryURLBookmark").toByteArray(), library->path().toUtf8());
    EXPECT_EQ(PHPhotosPreferences::currentLibraryPath(), library->path());
    // A relative path would mean a different folder depending on where the program was started, so
    // it does not resolve to a library.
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
    // Each string stands for one kind of content the dump has to show: nested folders, a smart
    // album, an album that is not the user's own, a keyword with a shortcut and a built-in album.
    // The spacing inside the strings is part of the dump's format and must match it exactly.
    for (const char* expected : {"Folder \"Travel\"", "Folder \"Americas\"", "Smart album \"Favourites\"",
                                 "\"From a friend\"  not owned", "\"5 Star\"  shortcut 5", "\"Recents\"  subtype 209"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;

    // The same count gives the same library.
    const QString other = dir.filePath("Again.photolibrary");
    ASSERT_TRUE(DemoLibraryGenerator::generate(other, 12, &error));
    auto second = PHPhotoLibrary::open(other);
    // Compares the reports from their third line on. Sections count from 0, so section 2 to the
    // end leaves out the first two lines; the two libraries have different paths and need not
    // agree there.
    EXPECT_EQ(LibraryReport::info(second).section('\n', 2), info.section('\n', 2));
}

// Photo metadata and the library are data: a photo written and read in a locale with a decimal comma keeps its
// location, times and exposure to the digit, and the tool started in that locale reports them with a point.
class PhotoLibraryToolInLocale : public PhotoLibraryToolTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PhotoLibraryToolInLocale, MetadataAndTheToolReadNumbersAsInEnglish)
{
    {
        // The block limits the life of the locale object to the direct calls of writer and reader.
        // The tool started after it takes its locale from the environment passed to it.
        const ScopedLocale locale(GetParam());
        ASSERT_TRUE(locale.isValid()) << locale.why();
        const QString path = writePhoto("in/IMG_0001.JPG", fullSpec(7));
        PHAssetRecord record;
        QString error;
        ASSERT_TRUE(PhotoMetadataReader::read(path, record, &error)) << error.toStdString();
        ASSERT_TRUE(record.location);
        // The tolerance is tight enough to catch digits lost to the locale. A parser that expects
        // a comma stops at the point and reads -33.9249 as -33, or 2.8 as 2.
        EXPECT_NEAR(record.location->latitude, -33.9249, 1e-6);
        EXPECT_NEAR(record.location->longitude, 18.4241, 1e-6);
        EXPECT_NEAR(record.location->altitude, 15, 1e-6);
        EXPECT_NEAR(record.extended.aperture.value_or(0), 2.8, 1e-6);
        EXPECT_NEAR(record.extended.exposureTime.value_or(0), 0.004, 1e-9);
        EXPECT_EQ(record.creationDate, QDateTime(QDate(2021, 3, 4), QTime(5, 5, 9), Qt::UTC));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the separate LC_ variables, so settings inherited from the machine
    // running the tests cannot win over the locale under test.
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(GetParam()));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(GetParam()));
    // LOCPATH tells the C library where to look for locales. It is set only when the folder of
    // built locales holds the wanted one; otherwise the lookup stays with the system's own
    // locales, which pointing it at a folder without that locale would cut off.
    const QString built = QString::fromLocal8Bit(ScopedLocale::buildLocales());
    if (QFileInfo::exists(built + QLatin1Char('/') + QString::fromLatin1(GetParam())))
        environment.insert(QStringLiteral("LOCPATH"), built);
    // Differs from the fixture's runTool in passing the prepared environment. It drops the exit
    // code: a failed create or import shows up as a missing location in the dump below.
    const auto tool = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PHOTOLIBRARY_BINARY), arguments);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    const QString library = dir.filePath("Locale.photolibrary");
    tool({"create", library});
    tool({"import", library, dir.filePath("in")});
    const QString dump = tool({"dump", library});
    // Latitude and longitude are printed with five decimals and a point, separated by a comma.
    // Written the German way the text would read "-33,92490", and the comma could no longer tell
    // the two numbers apart.
    EXPECT_TRUE(dump.contains("-33.92490, 18.42410")) << dump.toStdString();
}

// Googletest allows only letters, digits and underscores in these names, so the suffix is the
// first five characters: "de_DE.UTF-8" becomes "de_DE".
INSTANTIATE_TEST_SUITE_P(DecimalComma, PhotoLibraryToolInLocale, ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

TEST_F(PhotoLibraryToolTest, CommandLineExitsNonZeroWithAMessage)
{
    // The rows run from top to bottom and the last ones depend on each other: Made.photolibrary is
    // created, creating it again must fail, an import of a path that does not exist must fail, and
    // the final report must still count no photos. Status 2 goes with the usage text for a missing
    // or unknown command, status 1 with a known command that could not do its work.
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
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message
        // names the arguments of the row that failed.
        EXPECT_EQ(status, c.status) << c.arguments.join(' ').toStdString() << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.output))) << output.toStdString();
    }
}

// What one file yields, for files written with one date source, offset, GPS form or orientation each.
TEST_F(PhotoLibraryToolTest, ReadsEveryDateSourceGpsFormOrientationAndTheHeaderSize)
{
    using Tags = std::vector<DemoLibraryGenerator::ImageSpec::Tag>;
    // Given to each file as its modification time. It lies years away from the dates in the tags,
    // so a result of 2001 shows at once that the reader fell back to the file system.
    const QDateTime fileTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // Turns the expected values into UTC dates, milliseconds included, since the reader's dates
    // are compared as instants: 07:05:09 with sub-seconds "25" at +02:00 is expected as 5, 5, 9,
    // 250.
    auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    // A modify date added to many rows as the wrong answer. When a better source is present it
    // must lose; when the original date is all zeros it must win, and midnight on 1 January 2008
    // at +01:00 then gives 23:00 UTC on 31 December 2007.
    const Tags olderDates{{"Exif.Image.DateTime", "2008:01:01 00:00:00"}, {"Exif.Photo.OffsetTime", "+01:00"}};
    // The first list is taken by value, so the extra tags are appended to a copy and the shared
    // list stays as it was for the next row.
    auto with = [](Tags tags, const Tags& more) {
        tags.insert(tags.end(), more.begin(), more.end());
        return tags;
    };
    // One row is one file. A row sets the tags to write and what must be read from them; the
    // trailing members have defaults, so rows about dates need not mention place, orientation or
    // size. A third value of true in a tag marks a GPS value stored as text instead of rationals.
    const struct Case {
        const char* name;
        Tags tags;
        // Where a row gives a GPS clock but no offset, the zone is the difference between the two
        // clocks, rounded. A camera at 14:00:10 and a GPS time of 12:00:08 differ by 2:00:02,
        // which counts as +02:00. The date is then the camera's time less that offset, 12:00:10,
        // and not the GPS time itself.
        std::optional<QDateTime> date;
        // Whole hours are named Etc/GMT with the reversed sign, so -07:00 is "Etc/GMT+7". Other
        // offsets keep their natural sign, as in "GMT+05:30", and zero is "UTC". No value means
        // the file gave nothing to tell its zone from, even if a date was found.
        std::optional<QString> zone;
        // Degrees, with south and west negative. Text with decimal commas is the hard form:
        // "52,00000,30,00000,36,00000" holds three numbers, not six, and 52 + 30/60 + 36/3600 is
        // 52.51. The form "33 55 29.64" with S gives -33.9249.
        std::optional<std::pair<double, double>> place = std::nullopt;
        // Metres, negative below the sea: 1234/10 with reference 1 is -123.4. Left empty where the
        // file gives a place without a height, which must not be read as a height of zero.
        std::optional<double> altitude = std::nullopt;
        int orientation = 1;
        // Size as displayed. The files are drawn at 48 by 32, so the row whose EXIF claims 3552 by
        // 2000 must still give 48 by 32.
        QSize size = QSize(48, 32);
    } cases[] = {
        {"original date with sub-seconds and offset",
         with(olderDates, {{"Exif.Photo.DateTimeOriginal", "2021:03:04 07:05:09"}, {"Exif.Photo.SubSecTimeOriginal", "25"},
                           {"Exif.Photo.OffsetTimeOriginal", "+02:00"}, {"Xmp.photoshop.DateCreated", "1999-01-01"}}),
         utc(2021, 3, 4, 5, 5, 9, 250), "Etc/GMT-2"},
        {"XMP date created with its offset wins over the modify date",
         with(olderDates, {{"Xmp.photoshop.DateCreated", "2003-08-12T17:46:13-07:00"},
                           {"Xmp.xmp.CreateDate", "2005-01-01T00:00:00Z"}}),
         utc(2003, 8, 13, 0, 46, 13), "Etc/GMT+7"},
        {"IPTC date and time created",
         with(olderDates, {{"Iptc.Application2.DateCreated", "2003-08-12"}, {"Iptc.Application2.TimeCreated", "17:46:13+05:30"},
                           {"Exif.Photo.DateTimeDigitized", "2004:01:01 00:00:00"}}),
         utc(2003, 8, 12, 12, 16, 13), "GMT+05:30"},
        {"XMP create date in UTC",
         with(olderDates, {{"Xmp.xmp.CreateDate", "2004-02-29T10:00:00.5Z"}, {"Exif.Photo.DateTimeDigitized", "2009:01:01 00:00:00"}}),
         utc(2004, 2, 29, 10, 0, 0, 500), "UTC"},
        {"digitized date with its own offset",
         with(olderDates, {{"Exif.Photo.DateTimeDigitized", "2005:06:07 08:09:10"}, {"Exif.Photo.OffsetTimeDigitized", "-03:30"}}),
         utc(2005, 6, 7, 11, 39, 10), "GMT-03:30"},
        {"modify date alone", {{"Exif.Image.DateTime", "2006:01:02 03:04:05"}, {"Exif.Photo.OffsetTime", "+09:00"}},
         utc(2006, 1, 1, 18, 4, 5), "Etc/GMT-9"},
        {"zone from the GPS clock",
         {{"Exif.Photo.DateTimeOriginal", "2021:07:01 14:00:10"}, {"Exif.GPSInfo.GPSDateStamp", "2021:07:01"},
          {"Exif.GPSInfo.GPSTimeStamp", "12/1 0/1 8/1"}},
         utc(2021, 7, 1, 12, 0, 10), "Etc/GMT-2"},
        {"zone from a GPS clock stored as text",
         {{"Exif.Photo.DateTimeOriginal", "2021:07:01 14:00:10"}, {"Exif.GPSInfo.GPSDateStamp", "2021:07:01"},
          {"Exif.GPSInfo.GPSTimeStamp", "12:00:08", true}},
         utc(2021, 7, 1, 12, 0, 10), "Etc/GMT-2"},
        {"zone from the GPS clock in XMP",
         {{"Exif.Photo.DateTimeOriginal", "2021:07:01 08:30:10"}, {"Xmp.exif.GPSTimeStamp", "2021-07-01T12:00:08Z"}},
         utc(2021, 7, 1, 12, 0, 10), "GMT-03:30"},
        {"zone from the GPS clock in XMP written without a zone: UTC",
         {{"Exif.Photo.DateTimeOriginal", "2021:07:01 17:45:10"}, {"Xmp.exif.GPSTimeStamp", "2021-07-01T12:00:08"}},
         utc(2021, 7, 1, 12, 0, 10), "GMT+05:45"},
        {"no offset and no GPS: this computer's zone, none kept", {{"Exif.Photo.DateTimeOriginal", "2019:05:06 07:08:09"}},
         QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9), Qt::LocalTime).toUTC(), std::nullopt},
        {"no date at all: the file's time", {}, fileTime, std::nullopt},
        {"an empty original date falls through", with(olderDates, {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}}),
         utc(2007, 12, 31, 23, 0, 0), "Etc/GMT-1"},
        {"GPS as text with decimal commas",
         {{"Exif.GPSInfo.GPSLatitude", "52,00000,30,00000,36,00000", true}, {"Exif.GPSInfo.GPSLatitudeRef", "N"},
          {"Exif.GPSInfo.GPSLongitude", "13,00000,24,00000,0,00000", true}, {"Exif.GPSInfo.GPSLongitudeRef", "E"}},
         fileTime, std::nullopt, std::pair(52.51, 13.4)},
        {"GPS as text in degrees, minutes and seconds, south and west",
         {{"Exif.GPSInfo.GPSLatitude", "33 55 29.64", true}, {"Exif.GPSInfo.GPSLatitudeRef", "S"},
          {"Exif.GPSInfo.GPSLongitude", "70,39,0", true}, {"Exif.GPSInfo.GPSLongitudeRef", "W"}},
         fileTime, std::nullopt, std::pair(-33.9249, -70.65)},
        {"GPS as rationals with an altitude below the sea",
         {{"Exif.GPSInfo.GPSLatitude", "40/1 26/1 4602/100"}, {"Exif.GPSInfo.GPSLatitudeRef", "N"},
          {"Exif.GPSInfo.GPSLongitude", "79/1 58/1 5598/100"}, {"Exif.GPSInfo.GPSLongitudeRef", "W"},
          {"Exif.GPSInfo.GPSAltitude", "1234/10"}, {"Exif.GPSInfo.GPSAltitudeRef", "1"}},
         fileTime, std::nullopt, std::pair(40.446117, -79.982217), -123.4},
        {"GPS in XMP with its letters",
         {{"Xmp.exif.GPSLatitude", "40,26.767N"}, {"Xmp.exif.GPSLongitude", "79,58.933W"}, {"Xmp.exif.GPSAltitude", "56/2"}},
         fileTime, std::nullopt, std::pair(40.446117, -79.982217), 28},
        {"size from the image, not from stale EXIF",
         {{"Exif.Photo.PixelXDimension", "3552"}, {"Exif.Photo.PixelYDimension", "2000"}}, fileTime, std::nullopt},
    };
    int index = 0;
    // Writes the file, reads it back and compares it with the row. The ASSERTs sit inside a
    // lambda, so a fatal failure leaves this one call and the loops go on to the next file; the
    // trace names the row in each message.
    auto check = [&](const Case& c, const DemoLibraryGenerator::ImageSpec& spec) {
        SCOPED_TRACE(c.name);
        const QString path = writePhoto(QStringLiteral("table/%1.jpg").arg(index++), spec);
        QFile file(path);
        // Qt sets a file time only through an open file. ReadWrite keeps the picture's bytes,
        // where WriteOnly alone would empty it. This has to come after writeImage, whose writing
        // would set the time anew.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
        file.close();
        PHAssetRecord record;
        QString error;
        QStringList warnings;
        ASSERT_TRUE(PhotoMetadataReader::read(path, record, &error, &warnings)) << error.toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(record.creationDate, c.date);
        EXPECT_EQ(record.timeZoneIdentifier, c.zone);
        EXPECT_EQ(record.orientation, c.orientation);
        EXPECT_EQ(QSize(record.pixelWidth, record.pixelHeight), c.size);
        ASSERT_EQ(record.location.has_value(), c.place.has_value());
        if (c.place) {
            EXPECT_NEAR(record.location->latitude, c.place->first, 1e-5);
            EXPECT_NEAR(record.location->longitude, c.place->second, 1e-5);
            // A vertical accuracy below zero is how a location says that its altitude is unknown,
            // so the sign has to agree with whether the row expects an altitude.
            EXPECT_EQ(record.location->verticalAccuracy >= 0, c.altitude.has_value());
            if (c.altitude) {
                EXPECT_NEAR(record.location->altitude, *c.altitude, 1e-6);
            }
        }
    };
    for (const Case& c : cases) {
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = 48;
        spec.height = 32;
        spec.tags = c.tags;
        check(c, spec);
    }
    // Every orientation: the size as displayed.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // Case keeps only a pointer to its name, so this string must stay alive until check has
        // returned.
        const std::string name = "orientation " + std::to_string(orientation);
        // Orientations 5 to 8 include a quarter turn, which swaps width and height: a stored 48 by
        // 32 is shown as 32 by 48. Orientations 1 to 4 only mirror or turn by half and keep the
        // size.
        const bool turned = orientation >= 5;
        const Case c{name.c_str(), {}, fileTime, std::nullopt, std::nullopt, std::nullopt, orientation,
                     turned ? QSize(32, 48) : QSize(48, 32)};
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = 48;
        spec.height = 32;
        spec.tags = {{"Exif.Image.Orientation", QString::number(orientation)}};
        check(c, spec);
    }
}

TEST_F(PhotoLibraryToolTest, LibraryKeepsOrientationDisplayedSizeAndNoAltitudeWhereThereIsNone)
{
    // Stored as 64 by 48 with orientation 6, so the library has to give 48 by 64. The tags hold a
    // latitude and longitude but no altitude, and this follows both facts through import, storage
    // and fetching, where the table test above stops at the reader.
    DemoLibraryGenerator::ImageSpec turned;
    turned.width = 64;
    turned.height = 48;
    turned.seed = 41;
    turned.tags = {{"Exif.Image.Orientation", "6"},
                   {"Exif.GPSInfo.GPSLatitude", "47/1 22/1 0/1"}, {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                   {"Exif.GPSInfo.GPSLongitude", "8/1 32/1 0/1"}, {"Exif.GPSInfo.GPSLongitudeRef", "E"}};
    writePhoto("keep/turned.jpg", turned);
    auto library = makeLibrary();
    const auto result = PhotoImporter(library, false).run({dir.filePath("keep")});
    ASSERT_EQ(result.imported, 1);
    const auto asset = PHAsset::fetchAssets(PHFetchOptions(library)).firstObject();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->orientation(), 6);
    EXPECT_EQ(QSize(asset->pixelWidth(), asset->pixelHeight()), QSize(48, 64));
    ASSERT_TRUE(asset->location());
    // The altitude itself reads 0 here, the same as a photo taken at sea level; the negative
    // accuracy is what tells the two apart after a round trip through the library.
    EXPECT_LT(asset->location()->verticalAccuracy, 0);
    EXPECT_EQ(asset->location()->altitude, 0);
}

// Duplicates are files with the same bytes: not files of the same size that only start and end alike.
TEST_F(PhotoLibraryToolTest, DuplicatesAreWholeContentMatchesConfirmedByteForByte)
{
    // BMP without compression keeps the file size the same whatever the pixels are. At 400 by 300
    // and three bytes a pixel the picture data is 360,000 bytes, above the 196,608 asserted below,
    // so the changed pixel in the middle row lies far from both ends of the file.
    QImage image(400, 300, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("dup")));
    ASSERT_TRUE(image.save(dir.filePath("dup/original.bmp"), "bmp"));
    image.setPixelColor(200, 150, Qt::white); // a retouch in the middle: same size, same start and end
    ASSERT_TRUE(image.save(dir.filePath("dup/retouched.bmp"), "bmp"));
    ASSERT_EQ(QFileInfo(dir.filePath("dup/original.bmp")).size(), QFileInfo(dir.filePath("dup/retouched.bmp")).size());
    ASSERT_GT(QFileInfo(dir.filePath("dup/original.bmp")).size(), 3 * 64 * 1024);
    QDir().mkpath(dir.filePath("more"));
    ASSERT_TRUE(QFile::copy(dir.filePath("dup/original.bmp"), dir.filePath("more/copy.bmp")));

    auto library = makeLibrary();
    const auto first = PhotoImporter(library, false).run({dir.filePath("dup")});
    EXPECT_TRUE(first.ok()) << first.failures.join('\n').toStdString();
    EXPECT_EQ(first.imported, 2);
    EXPECT_EQ(first.duplicates, 0);
    // The key alone must tell the two pictures apart, which one built from the size, the start and
    // the end of the file could not do.
    EXPECT_NE(PhotoImporter::contentKey(dir.filePath("dup/original.bmp")),
              PhotoImporter::contentKey(dir.filePath("dup/retouched.bmp")));

    // The earlier import left its originals in place and this one copies, from another folder and
    // under another name. The match has to work across separate runs and both modes.
    const auto second = PhotoImporter(library, true).run({dir.filePath("more")});
    EXPECT_EQ(second.imported, 0);
    EXPECT_EQ(second.duplicates, 1);
}

TEST_F(PhotoLibraryToolTest, CopyKeepsTheModificationTimeAndWritesPlainModes)
{
    const QString source = writePhoto("modes/photo.jpg", fullSpec(9));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime taken(QDate(2015, 5, 5), QTime(5, 5, 5), Qt::UTC);
    ASSERT_TRUE(file.setFileTime(taken, QFileDevice::FileModificationTime));
    file.close();
    // The source is readable and writable by everyone, a mode that neither expected result has.
    // The copy's mode therefore has to come from somewhere other than the source.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    const struct {
        const char* library;
        bool privateFolder;
        // The mode wanted for the copy follows the library folder: 0644 where others may enter it,
        // 0600 where only the owner may. The User flags appear beside the Owner ones because Qt
        // also reports what the current user may do, and here that user owns the file.
        QFileDevice::Permissions expected;
    } cases[] = {
        {"Shared.photolibrary", false,
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
             | QFileDevice::ReadGroup | QFileDevice::ReadOther},
        {"Private.photolibrary", true,
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        auto library = makeLibrary(c.library);
        ASSERT_TRUE(library);
        // Has to happen after the library is made and before the import, since the import is what
        // gives the copy its mode.
        QFile::setPermissions(library->path(), c.privateFolder
                                                   ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                         | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const auto result = PhotoImporter(library, true).run({source});
        ASSERT_EQ(result.imported, 1) << result.failures.join('\n').toStdString();
        const auto asset = PHAsset::fetchAssets(PHFetchOptions(library)).firstObject();
        ASSERT_TRUE(asset);
        const QFileInfo copied(asset->originalPath());
        EXPECT_TRUE(copied.absoluteFilePath().startsWith(library->originalsPath()));
        // The copy must carry the time set on the source, not the time of copying. A photo without
        // any date tag is dated by its file, so a lost time would change that photo's date.
        EXPECT_EQ(copied.lastModified().toUTC(), taken);
        EXPECT_EQ(copied.permissions(), c.expected);
        EXPECT_TRUE(FileContent::same(source, copied.absoluteFilePath()));
    }
}

// The tool's copying import, run twice: the library holds one copy of each imported file, byte for byte and
// named as the source; a duplicate or an unreadable file leaves nothing behind in the library's originals.
TEST_F(PhotoLibraryToolTest, CopyingImportHoldsExactlyOneCopyOfEachImportedFile)
{
    const QString a = writePhoto("card/DSC_0001.JPG", fullSpec(21));
    const QString b = writePhoto("card/sub/DSC_0002.JPG", fullSpec(22));
    ASSERT_TRUE(QFile::copy(a, dir.filePath("card/sub/DSC_0001-again.JPG")));
    // An ASSERT may stand here because the lambda returns nothing; the file is closed when it goes
    // out of scope, which also writes out its buffer before the tool runs.
    const auto put = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put("card/MOV_0003.MP4", QByteArray(300 * 1024, 'v'));
    put("card/broken.jpg", "not a picture");
    put("card/notes.txt", "not imported");
    const QString library = dir.filePath("Card.photolibrary");
    ASSERT_EQ(runTool({"create", library}).first, 0);

    // First run: DSC_0001, DSC_0002 and the video are new, DSC_0001-again is a duplicate and
    // broken.jpg is unreadable. Second run: the same four good files are all duplicates. The text
    // file appears in neither count, and the unreadable file alone makes the status 1 both times.
    const struct {
        int status;
        const char* summary;
    } runs[] = {
        {1, "Imported 3 item(s), skipped 1 duplicate(s), 1 file(s) could not be read."},
        {1, "Imported 0 item(s), skipped 4 duplicate(s), 1 file(s) could not be read."},
    };
    for (const auto& run : runs) {
        const auto [status, output] = runTool({"import", library, dir.filePath("card"), "--copy"});
        EXPECT_EQ(status, run.status) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(run.summary))) << output.toStdString();

        auto opened = PHPhotoLibrary::open(library);
        ASSERT_TRUE(opened);
        QStringList copied;
        // Hidden files are listed too, so a leftover under a dotted temporary name would also be
        // found.
        QDirIterator it(opened->originalsPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            copied.append(it.next());
        copied.sort();
        QStringList held;
        for (const auto& asset : PHAsset::fetchAssets(PHFetchOptions(opened)))
            held.append(asset->originalPath());
        held.sort();
        // Comparing paths in both directions at once: a file on disk without an asset and an asset
        // without its file each make the sorted lists differ.
        EXPECT_EQ(held, copied);
        ASSERT_EQ(held.size(), 3);
        QStringList names;
        for (const QString& copy : held) {
            const QString name = QFileInfo(copy).fileName();
            names.append(name);
            // DSC_0002.JPG is the one source in the subfolder; the others lie directly in the card
            // folder. The name check below also shows that the duplicate pair is held as
            // DSC_0001.JPG and not under the name of its second copy.
            const QString source = name == QLatin1String("DSC_0002.JPG") ? b : dir.filePath("card/" + name);
            EXPECT_TRUE(FileContent::same(source, copy)) << copy.toStdString();
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{"DSC_0001.JPG", "DSC_0002.JPG", "MOV_0003.MP4"}));
    }
}

TEST_F(PhotoLibraryToolTest, WritingCopiesToTheDiskNamesWhatCannotBeWritten)
{
    const QString photo = writePhoto("disk/photo.jpg", fullSpec(23));
    QString error;
    // Folders are passed along with the file, and the call has to accept both. Success must leave
    // the error text empty.
    EXPECT_TRUE(FileContent::durable({photo, dir.filePath("disk"), dir.path()}, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // The first path is good and the second does not exist, so the message has to begin with the
    // path that failed and not with the first one given.
    EXPECT_FALSE(FileContent::durable({photo, dir.filePath("disk/gone.jpg")}, &error));
    EXPECT_TRUE(error.startsWith(dir.filePath("disk/gone.jpg") + " cannot be written to the disk (")) << error.toStdString();
}

TEST_F(PhotoLibraryToolTest, UnreadableFilesGetOneLineInWordsAndDamagedMetadataAWarning)
{
    QDir().mkpath(dir.filePath("bad"));
    auto put = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QStringLiteral("bad/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put("empty.jpg", {});
    put("garbage.jpg", "this is not a picture");
    put("text.png", QByteArray(4096, 'x'));
    // A good picture whose EXIF block is cut off in the middle.
    const QString good = writePhoto("src/good.jpg", fullSpec(12));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    QByteArray damaged = goodFile.readAll();
    // Looks for the marker of the EXIF block and overwrites sixty bytes, from 30 to 89 past it,
    // with 0xff. The length stays the same, so the picture data after the block keeps its place
    // and can still be decoded; only the metadata is spoilt.
    const int exif = damaged.indexOf("Exif");
    ASSERT_GT(exif, 0);
    for (int i = exif + 30; i < exif + 90; ++i)
        damaged[i] = char(0xff);
    put("damaged-exif.jpg", damaged);

    auto library = makeLibrary();
    const auto [status, output] = runTool({"import", library->path(), dir.filePath("bad")});
    EXPECT_EQ(status, 1);
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    for (const char* name : {"empty.jpg", "garbage.jpg", "text.png"}) {
        const auto matching = lines.filter(QLatin1String(name));
        // Exactly one line for each file: none would hide the failure, and several would mean that
        // messages from the attempts to read it reached the user as well.
        ASSERT_EQ(matching.size(), 1) << output.toStdString();
        EXPECT_TRUE(matching.first().startsWith("photolibrary: cannot import " + dir.filePath("bad/"))) << output.toStdString();
        // Leaving off the first letter matches both "Error" and "error", so raw library messages
        // in either spelling are caught.
        EXPECT_FALSE(matching.first().contains("rror")) << output.toStdString();
    }
    // The damaged picture may get one warning or none. If there is a line it must have the form of
    // a file name, a colon and a text, so both filters have to find the same number.
    EXPECT_EQ(lines.filter("damaged-exif.jpg").size(), lines.filter("damaged-exif.jpg: ").size());
    EXPECT_LE(lines.filter("damaged-exif.jpg").size(), 1) << output.toStdString();
    EXPECT_FALSE(output.contains("Warning:") || output.contains("Error:")) << output.toStdString();
    EXPECT_TRUE(output.contains("Imported 1 item(s), skipped 0 duplicate(s), 3 file(s) could not be read")) << output.toStdString();
}

// A card as cameras and editors leave it: XMP dates with their offsets in packets whose namespaces of their own
// share prefixes with other files' (two versions of one maker's schema, two makers calling theirs "cam"), an IPTC
// date with an offset, EXIF only, and GPS written as text.
QString xmpPacket(const QString& namespaces, const QString& properties)
{
    // The two placeholders stand in one start tag, where the namespace declarations a file brings
    // along and the properties using them belong together. Both are filled in by a single call, so
    // a percent sign in the first text is not taken as a placeholder for the second.
    return QStringLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
                          "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                          "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" %1 %2><dc:subject><rdf:Bag><rdf:li>card</rdf:li>"
                          "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
        .arg(namespaces, properties);
}

// Builds thirteen specs, ten with XMP packets and one each for IPTC, plain EXIF and GPS as text.
// The values depend only on the index, so calling it again gives the same card, and a test may use
// its size as the expected count.
std::vector<std::pair<QString, DemoLibraryGenerator::ImageSpec>> cameraCard()
{
    std::vector<std::pair<QString, DemoLibraryGenerator::ImageSpec>> files;
    // The returned reference points into the vector and is good only until the next add, which may
    // move the elements. Each caller below finishes with its spec before adding another.
    auto add = [&](const QString& name, quint32 seed) -> DemoLibraryGenerator::ImageSpec& {
        files.emplace_back(name, DemoLibraryGenerator::ImageSpec{});
        auto& spec = files.back().second;
        spec.width = 40;
        spec.height = 30;
        spec.seed = seed;
        spec.localDateTime = "2017:04:24 09:00:00"; // the camera's clock, without its zone
        return spec;
    };
    for (int i = 0; i < 10; ++i) {
        // The remainders by 2 and 3 bind the prefix "cam" to six different addresses: file 0 gets
        // kestrel/1, file 1 lumetra/2, and file 6 is the first to repeat file 0. The lens prefixes
        // cross the other way as well, with lens/0 called lens0 in file 0 and lens1 in file 3.
        const QString schema = QStringLiteral("http://ns.example.org/%1/%2/").arg(i % 2 ? "lumetra" : "kestrel").arg(1 + i % 3);
        const QString own = QStringLiteral("xmlns:cam=\"%1\" xmlns:lens%2=\"http://ns.example.org/lens/%3/\"")
                                .arg(schema).arg(i % 2).arg(i % 3);
        // The index is the last digit of the minute, so dates within each form differ. Files 2, 5
        // and 8 use the create date at +05:45, the rest the photoshop date at -07:00; file 0 is
        // 17:40:13 on 24 April, which is 00:40:13 UTC on the 25th.
        const QString date = i % 3 == 2 ? QStringLiteral("xmp:CreateDate=\"2016-11-02T09:1%1:00+05:45\"").arg(i)
                                        : QStringLiteral("photoshop:DateCreated=\"2017-04-24T17:4%1:13-07:00\"").arg(i);
        const QString gps = i % 4 == 1 ? QStringLiteral(" exif:GPSLatitude=\"52,30.25N\" exif:GPSLongitude=\"13,22.5E\"")
                                       : QString();
        auto& spec = add(QStringLiteral("XMP_%1.JPG").arg(i, 2, 10, QLatin1Char('0')), quint32(700 + i));
        // The clock time that add fills in has to be removed, or the file would also carry a date
        // outside its XMP packet.
        spec.localDateTime.clear(); // the date is the XMP's
        spec.xmpPacket = xmpPacket(
            own, date + QStringLiteral(" cam:Mode=\"%1\" lens%2:Name=\"L%1\" xmp:CreatorTool=\"Card %1\"").arg(i).arg(i % 2) + gps);
    }
    add("IPTC.JPG", 720).tags = {{"Iptc.Application2.DateCreated", "2003-08-12"},
                                 {"Iptc.Application2.TimeCreated", "17:46:13+05:30"},
                                 {"Iptc.Application2.Keywords", "harbour"}};
    auto& exifOnly = add("EXIF.JPG", 721);
    exifOnly.offset = "+02:00";
    exifOnly.hasLocation = true;
    exifOnly.latitude = -33.9249;
    exifOnly.longitude = 18.4241;
    exifOnly.make = "Lumetra";
    exifOnly.model = "LX-7";
    exifOnly.iso = 200;
    // The same place as EXIF.JPG written as text: 18 + 25/60 + 26.76/3600 is 18.4241. The GPS
    // clock reads 07:00:02 against the camera's 09:00:00, close to two hours apart.
    add("TEXTGPS.JPG", 722).tags = {{"Exif.GPSInfo.GPSLatitude", "33 55 29.64", true},
                                    {"Exif.GPSInfo.GPSLatitudeRef", "S"},
                                    {"Exif.GPSInfo.GPSLongitude", "18,25,26.76", true},
                                    {"Exif.GPSInfo.GPSLongitudeRef", "E"},
                                    {"Exif.GPSInfo.GPSDateStamp", "2017:04:24"},
                                    {"Exif.GPSInfo.GPSTimeStamp", "07:00:02", true}};
    return files;
}

// Seventeen significant digits are enough to tell any two different doubles apart, so even a
// difference in the last bit shows up in the described text.
QString number(double value) { return QString::number(value, 'g', 17); }

// The branches must be chosen at compile time, because converting a string or a date to double
// would not compile. The bool branch has to stand before the last one, which would turn yes and no
// into 1 and 0. An empty optional becomes "-", which keeps the number of fields steady.
template<typename T>
QString optionalText(const std::optional<T>& value)
{
    if (!value)
        return QStringLiteral("-");
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value->toUTC().toString(Qt::ISODateWithMs);
    else if constexpr (std::is_same_v<T, QStringList>)
        return value->join(QLatin1Char('|'));
    else if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("yes") : QStringLiteral("no");
    else
        return number(double(*value));
}

// Everything the library keeps of a photo but its identifier, where its original lies and when it was imported.
QString describe(const PHAssetRecord& r)
{
    // The order and the two-space separator matter to the tests. The original file name is
    // followed directly by the file name of the original's path, and the search for a name, two
    // spaces and the same name again relies on that pair.
    QStringList fields{optionalText(r.title), optionalText(r.assetDescription), optionalText(r.originalFilename),
                       QFileInfo(r.originalPath).fileName(), optionalText(r.fileSize), r.uniformTypeIdentifier,
                       optionalText(r.creationDate), optionalText(r.modificationDate), QString::number(int(r.mediaType)),
                       QString::number(int(r.sourceType)), QString::number(r.favorite), QString::number(r.adjustmentsState),
                       QStringLiteral("%1x%2/%3").arg(r.pixelWidth).arg(r.pixelHeight).arg(r.orientation),
                       number(r.duration), QString::number(r.locallyAvailable), optionalText(r.timeZoneIdentifier)};
    if (r.location) {
        const PHLocation& l = *r.location;
        fields << number(l.latitude) << number(l.longitude) << number(l.altitude) << number(l.horizontalAccuracy)
               << number(l.verticalAccuracy) << number(l.course) << number(l.speed) << optionalText(l.timestamp);
    } else {
        fields << QStringLiteral("no location");
    }
    const PHAssetExtendedProperties& e = r.extended;
    fields << optionalText(e.cameraMake) << optionalText(e.cameraModel) << optionalText(e.lensMake)
           << optionalText(e.lensModel) << optionalText(e.focalLength) << optionalText(e.focalLengthIn35mm)
           << optionalText(e.aperture) << optionalText(e.exposureTime) << optionalText(e.exposureBias)
           << optionalText(e.iso) << optionalText(e.flashFired);
    const PHReverseLocation& place = r.reverseLocation;
    // The validity flag and the joined place names stand side by side, so a named place appears as
    // "  1  Cape Town|South Africa  ", the text searched for below.
    fields << QString::number(place.isValid) << optionalText(place.placeNames);
    if (place.postalAddress)
        fields << place.postalAddress->city << place.postalAddress->state << place.postalAddress->country
               << place.postalAddress->isoCountryCode;
    fields << QString::number(r.trashed);
    return fields.join(QStringLiteral("  "));
}

// The same card imported again and again, two imports at a time (one in place, one copying), each reading its files
// on several threads: every import gives the same library, the same files, the same complaints (none), and the
// zones the files gave. The parser's namespace table is shared by the whole process, so imports after the first
// meet what the earlier ones taught it.
TEST_F(PhotoLibraryToolTest, TheSameCardImportedAgainAndAgainGivesTheSameLibrary)
{
    for (const auto& [name, spec] : cameraCard())
        writePhoto(QStringLiteral("card/") + name, spec);
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    // Raises the shared pool to at least eight threads, even on a machine with fewer processors,
    // so that files really are read at the same time. The guard below puts the old number back on
    // every way out, including the return hidden in a failed ASSERT.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(threads, 8));
    const auto restore = qScopeGuard([threads] { QThreadPool::globalInstance()->setMaxThreadCount(threads); });

    struct Outcome {
        QStringList photos; // described, by file name
        QStringList complaints;
        int imported = 0;
    };
    // Runs on two threads at once, so it keeps its results in a local Outcome and reports a
    // library that could not be made as a complaint instead of asserting. The card's path is cut
    // from the messages, and the library is deleted once its records have been described.
    auto import = [&](const QString& libraryName, bool copy) {
        Outcome outcome;
        QString error;
        auto library = PHPhotoLibrary::create(dir.filePath(libraryName), &error);
        if (!library) {
            outcome.complaints << error;
            return outcome;
        }
        const auto result = PhotoImporter(library, copy).run({dir.filePath("card")});
        outcome.imported = result.imported;
        outcome.complaints = result.failures + result.warnings;
        outcome.complaints.replaceInStrings(dir.filePath("card/"), QString());
        for (const auto& asset : PHAsset::fetchAssets(PHFetchOptions(library)))
            outcome.photos << describe(asset->record());
        // Sorting makes outcomes comparable whatever order the assets were fetched in. Each
        // description begins with the title, so position in the list says nothing about the order
        // of import.
        outcome.photos.sort();
        QDir(library->path()).removeRecursively();
        return outcome;
    };

    constexpr int kRounds = 24;
    std::optional<Outcome> first;
    for (int round = 0; round < kRounds; ++round) {
        Outcome inPlace;
        Outcome copied;
        // The library names carry both mode and round, so the two imports never share a library;
        // what they share is the card, which they only read, and the process itself.
        std::thread copying([&] { copied = import(QStringLiteral("Copy %1.photolibrary").arg(round), true); });
        inPlace = import(QStringLiteral("Place %1.photolibrary").arg(round), false);
        // Joining comes before anything looks at the copied outcome, which the other thread
        // writes. It also comes before the first ASSERT: returning with the thread still joinable
        // would end the whole process.
        copying.join();
        if (!first) {
            // The in-place import of round 0 becomes the yardstick for the rest. It is checked
            // against known values here, since comparing imports with each other would not notice
            // a mistake that all of them make.
            first = inPlace;
            ASSERT_EQ(first->imported, int(cameraCard().size())) << first->complaints.join('\n').toStdString();
            EXPECT_TRUE(first->complaints.isEmpty()) << first->complaints.join('\n').toStdString();
            // Located photos are named at import, from the bundled place data.
            for (const char* name : {"EXIF.JPG", "TEXTGPS.JPG"})
                EXPECT_EQ(first->photos.filter(QLatin1String(name)).filter(QStringLiteral("  1  Cape Town|South Africa  ")).size(), 1)
                    << first->photos.filter(QLatin1String(name)).join('\n').toStdString();
            // Each XMP date is the instant its offset gives, not the clock time read as UTC.
            for (int i = 0; i < 10; ++i) {
                // The offsets are in seconds: 5 hours 45 minutes is 20700 and 7 hours back is
                // -25200. For file 2 this gives 09:12 at +05:45, which is 03:27 UTC. The formulas
                // mirror those in cameraCard and have to change with them.
                const QDateTime taken = i % 3 == 2 ? QDateTime(QDate(2016, 11, 2), QTime(9, 10 + i), Qt::OffsetFromUTC, 20700)
                                                   : QDateTime(QDate(2017, 4, 24), QTime(17, 40 + i, 13), Qt::OffsetFromUTC, -25200);
                const QString instant = taken.toUTC().toString(Qt::ISODateWithMs);
                const QString name = QStringLiteral("XMP_%1.JPG").arg(i, 2, 10, QLatin1Char('0'));
                EXPECT_EQ(first->photos.filter(name).size(), 1);
                EXPECT_EQ(first->photos.filter(name + "  " + name).filter(instant).size(), 1)
                    << name.toStdString() << " " << first->photos.filter(name).join('\n').toStdString();
            }
        }
        // Pointers avoid copying the lists, and comparing the address tells the trace which of the
        // two imports is being checked.
        for (const Outcome* outcome : {&inPlace, &copied}) {
            SCOPED_TRACE(QStringLiteral("round %1, %2").arg(round).arg(outcome == &copied ? "copying" : "in place").toStdString());
            EXPECT_EQ(outcome->imported, first->imported);
            EXPECT_EQ(outcome->complaints, first->complaints);
            // The sizes have to agree before the loop below uses one index for both lists.
            ASSERT_EQ(outcome->photos.size(), first->photos.size());
            for (qsizetype i = 0; i < first->photos.size(); ++i)
                ASSERT_EQ(outcome->photos[i], first->photos[i]);
        }
    }
}

// Many import threads meeting the XMP parser at once once crashed or hung the tool, and a file's XMP was reported
// lost now and then. Each run is a new process into a new library, so the parser's one-time set-up happens again
// and every file is imported (not skipped as a duplicate): each must keep its XMP date with its offset, and no file
// may be reported damaged.
TEST_F(PhotoLibraryToolTest, RepeatedFolderImportsOfXmpFilesKeepEveryFilesXmp)
{
    constexpr int kFiles = 12;
    QStringList dates;
    for (int i = 0; i < kFiles; ++i) {
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = 32;
        spec.height = 24;
        spec.seed = quint32(500 + i);
        // The minutes run from 10 to 21, always two digits and different for each file, so a date
        // found beside the wrong file name is noticed.
        dates << QStringLiteral("2003-08-12T17:%1:13-07:00").arg(10 + i);
        spec.tags = {{"Xmp.photoshop.DateCreated", dates.last()},
                     {"Xmp.dc.subject", "Stress"},
                     {"Xmp.xmp.CreatorTool", "Tester"}};
        writePhoto(QStringLiteral("xmp/IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0')), spec);
    }
    for (int run = 0; run < 40; ++run) {
        const QString library = dir.filePath(QStringLiteral("Stress %1.photolibrary").arg(run));
        ASSERT_EQ(runTool({"create", library}).first, 0);
        // Started by hand instead of through runTool, because this test needs three things that
        // helper gives up: whether the process ended in time, whether it crashed, and the two
        // output streams kept apart.
        QProcess process;
        process.start(QStringLiteral(PHOTOLIBRARY_BINARY), {"import", library, dir.filePath("xmp")});
        ASSERT_TRUE(process.waitForFinished(60000)) << "run " << run << " hangs";
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "run " << run << " crashed: " << errors.toStdString();
        // Comes after the check for a normal exit, since the exit code means nothing for a process
        // that crashed.
        ASSERT_EQ(process.exitCode(), 0) << "run " << run << ": " << errors.toStdString();
        // The summary and no warning of the tool's own; the runtime's diagnostics are not the tool's to judge.
        ASSERT_EQ(output.trimmed(), QStringLiteral("Imported %1 item(s), skipped 0 duplicate(s).").arg(kFiles))
            << "run " << run << ": " << errors.toStdString();
        // The tool puts this prefix before its own messages, as the import failures in the test of
        // unreadable files show, so its absence means that no file was reported.
        ASSERT_FALSE(errors.contains(QLatin1String("photolibrary:"))) << "run " << run << ": " << errors.toStdString();
        // The dump has to show the date as written, with its clock time and -07:00, followed by
        // the file name. A date that had lost its XMP would come from the file's time and would
        // not match.
        const QString dump = runTool({"dump", library}).second;
        for (int i = 0; i < kFiles; ++i)
            ASSERT_TRUE(dump.contains(dates[i] + QStringLiteral("  -  IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0'))))
                << "run " << run << " lost the XMP of file " << i << ":\n" << dump.toStdString();
        // Each run leaves a library behind, so it is removed at once instead of letting forty of
        // them pile up in the temporary folder.
        QDir(library).removeRecursively();
    }
}

} // namespace
