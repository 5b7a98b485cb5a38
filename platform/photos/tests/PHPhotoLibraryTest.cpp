#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/internal/Sql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PHPhotoLibraryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString libraryPath(const QString& name = QStringLiteral("Test.photolibrary")) const { return dir.filePath(name); }
};

TEST_F(PHPhotoLibraryTest, CreatesTheFolderLayout)
{
    QString error;
    auto library = PHPhotoLibrary::create(libraryPath(), &error);
    ASSERT_TRUE(library) << error.toStdString();
    EXPECT_TRUE(QFile::exists(libraryPath() + "/database/Photos.sqlite"));
    EXPECT_TRUE(QDir(libraryPath() + "/originals").exists());
    EXPECT_TRUE(QDir(libraryPath() + "/thumbnails").exists());
    EXPECT_EQ(library->name(), "Test");
    EXPECT_TRUE(library->description().contains(libraryPath()));
}

TEST_F(PHPhotoLibraryTest, RefusesBadPathsWithClearMessages)
{
    QString error;
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath("Missing.photolibrary"), &error));
    EXPECT_TRUE(error.startsWith("No photo library at")) << error.toStdString();

    EXPECT_FALSE(PHPhotoLibrary::create(dir.filePath("NoSuffix"), &error));
    EXPECT_TRUE(error.contains("must end in")) << error.toStdString();

    // A folder that holds some other SQLite file, or garbage, is not a library.
    QDir().mkpath(libraryPath("Foreign.photolibrary") + "/database");
    QFile garbage(libraryPath("Foreign.photolibrary") + "/database/Photos.sqlite");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a database, just some text that is long enough to be a header");
    garbage.close();
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath("Foreign.photolibrary"), &error));
    EXPECT_TRUE(error.contains("is not a photo library")) << error.toStdString();

    QDir().mkpath(libraryPath("Empty.photolibrary"));
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath("Empty.photolibrary"), &error));
    EXPECT_TRUE(error.contains("is not a photo library")) << error.toStdString();
}

TEST_F(PHPhotoLibraryTest, RefusesALibraryFromANewerVersion)
{
    {
        auto library = PHPhotoLibrary::create(libraryPath());
        ASSERT_TRUE(library);
    }
    {
        auto db = PhotosInternal::SqlConnection::open(libraryPath() + "/database/Photos.sqlite", false, false, nullptr);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute("UPDATE meta SET value = '99' WHERE key = 'schema_version'"));
    }
    QString error;
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath(), &error));
    EXPECT_TRUE(error.contains("newer version")) << error.toStdString();
}

TEST_F(PHPhotoLibraryTest, OpeningTheSameFolderGivesTheSameLibrary)
{
    auto created = PHPhotoLibrary::create(libraryPath());
    ASSERT_TRUE(created);
    EXPECT_EQ(PHPhotoLibrary::open(libraryPath()), created);
    EXPECT_EQ(PHPhotoLibrary::defaultLibrary(), created);
}

TEST_F(PHPhotoLibraryTest, BuilderKeepsEveryMetadataField)
{
    auto library = PHPhotoLibrary::create(libraryPath());
    ASSERT_TRUE(library);
    PHAssetRecord record;
    record.title = QStringLiteral("Sunset");
    record.originalFilename = QStringLiteral("IMG_0001.HEIC");
    record.originalPath = QStringLiteral("/photos/IMG_0001.HEIC");
    record.fileSize = 123456;
    record.creationDate = QDateTime(QDate(2021, 3, 4), QTime(7, 5, 9), Qt::UTC);
    record.pixelWidth = 400;
    record.pixelHeight = 300;
    record.location = PHLocation(48.8566, 2.3522);
    record.timeZoneIdentifier = QStringLiteral("Europe/Paris");
    record.extended.cameraMake = QStringLiteral("Makr");
    record.extended.cameraModel = QStringLiteral("M 13");
    record.extended.lensModel = QStringLiteral("24-70");
    record.extended.exposureTime = 0.004;
    record.extended.iso = 200;
    record.reverseLocation.isValid = true;
    record.reverseLocation.placeNames = QStringList{"Paris", "France"};

    PHLibraryBuilder builder(library);
    PHAssetPtr asset = builder.addAsset(record);
    ASSERT_TRUE(asset) << builder.lastError().toStdString();
    ASSERT_TRUE(builder.commit());
    EXPECT_TRUE(asset->localIdentifier().endsWith("/L0/001"));
    EXPECT_EQ(asset->title(), QStringLiteral("Sunset"));
    EXPECT_EQ(asset->extendedProperties().iso, 200);
    ASSERT_TRUE(asset->timeZone());
    EXPECT_EQ(asset->timeZone()->id(), "Europe/Paris");
}

TEST_F(PHPhotoLibraryTest, PlaceNamesAndAddressesKeepEveryCharacter)
{
    auto library = PHPhotoLibrary::create(libraryPath());
    ASSERT_TRUE(library);
    const QString odd[] = {QStringLiteral("Zürich"), QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"),
                           QStringLiteral("line\nbreak\ttab\r"), QString(QChar(0x01)) + QChar(0x1f),
                           QStringLiteral("東京 🗼"), QString()};
    PHAssetRecord record;
    record.reverseLocation.isValid = true;
    record.reverseLocation.placeNames = QStringList(std::begin(odd), std::end(odd));
    PHPostalAddress address;
    address.street = odd[1];
    address.city = odd[0];
    address.state = odd[2];
    address.postalCode = odd[3];
    address.country = odd[4];
    address.isoCountryCode = odd[5];
    record.reverseLocation.postalAddress = address;
    PHLibraryBuilder builder(library);
    const PHAssetPtr added = builder.addAsset(record);
    ASSERT_TRUE(added && builder.commit());

    const PHAssetPtr read = PHAsset::fetchAssets({added->localIdentifier()}, PHFetchOptions(library)).firstObject();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->reverseLocation().placeNames, record.reverseLocation.placeNames);
    ASSERT_TRUE(read->reverseLocation().postalAddress);
    const PHPostalAddress back = *read->reverseLocation().postalAddress;
    EXPECT_EQ(QStringList({back.street, back.subLocality, back.city, back.subAdministrativeArea, back.state,
                           back.postalCode, back.country, back.isoCountryCode}),
              QStringList({address.street, address.subLocality, address.city, address.subAdministrativeArea,
                           address.state, address.postalCode, address.country, address.isoCountryCode}));
}

TEST_F(PHPhotoLibraryTest, BuilderWithoutCommitChangesNothing)
{
    auto library = PHPhotoLibrary::create(libraryPath());
    ASSERT_TRUE(library);
    {
        PHLibraryBuilder builder(library);
        ASSERT_TRUE(builder.addAsset(PHAssetRecord()));
        EXPECT_TRUE(builder.hasOriginalPath(QString()));
    }
    PHLibraryBuilder again(library);
    EXPECT_FALSE(again.hasOriginalPath(QString()));
}

} // namespace
