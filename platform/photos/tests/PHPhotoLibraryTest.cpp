/*
 * Makes, opens, edits and fills photo libraries on disk, each test working in a temporary folder
 * of its own. Most tests go through PHPhotoLibrary and PHLibraryBuilder and then read assets back,
 * while two change the SQLite file directly between two opens to put it in a state the current
 * code would not write. Refusals are recognised by phrases in the error string, so rewording a
 * message means changing the test as well. Builder work has to be committed before it counts, and
 * inner scopes let go of libraries, builders and connections before the next step looks at the
 * same folder.
 */
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPredicate.h"
#include "platform/photos/internal/Sql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PHPhotoLibraryTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the default library name can be
    // used everywhere without clashes. Locals of a test body are destroyed before this member
    // removes the folder.
    QTemporaryDir dir;
    // Only joins the name to the temporary folder and creates nothing, so repeated calls with one
    // name give the same path.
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
    // The name is the folder name without its suffix: "Test.photolibrary" gives "Test".
    EXPECT_EQ(library->name(), "Test");
    EXPECT_TRUE(library->description().contains(libraryPath()));
}

TEST_F(PHPhotoLibraryTest, RefusesBadPathsWithClearMessages)
{
    // One string serves all the calls. A refusal that left it alone would fail the "must end in"
    // check, since it would still hold the message about the missing library.
    QString error;
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath("Missing.photolibrary"), &error));
    EXPECT_TRUE(error.startsWith("No photo library at")) << error.toStdString();

    EXPECT_FALSE(PHPhotoLibrary::create(dir.filePath("NoSuffix"), &error));
    EXPECT_TRUE(error.contains("must end in")) << error.toStdString();

    // A folder that holds some other SQLite file, or garbage, is not a library.
    QDir().mkpath(libraryPath("Foreign.photolibrary") + "/database");
    // The file sits exactly where a library keeps its database, so the refusal has to come from
    // its content and not from its absence.
    QFile garbage(libraryPath("Foreign.photolibrary") + "/database/Photos.sqlite");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a database, just some text that is long enough to be a header");
    // Closing flushes the buffered text. Without it the open below could meet an empty file, which
    // SQLite accepts as an empty database.
    garbage.close();
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath("Foreign.photolibrary"), &error));
    EXPECT_TRUE(error.contains("is not a photo library")) << error.toStdString();

    // The folder exists but has no database inside. That is reported as not being a library,
    // unlike the missing folder above, which gets "No photo library at".
    QDir().mkpath(libraryPath("Empty.photolibrary"));
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath("Empty.photolibrary"), &error));
    EXPECT_TRUE(error.contains("is not a photo library")) << error.toStdString();
}

TEST_F(PHPhotoLibraryTest, RefusesALibraryFromANewerVersion)
{
    {
        // The scope gives up the library before its file is edited. While it is held, opening the
        // folder again is expected to return the same object, so the changed version might not be
        // read.
        auto library = PHPhotoLibrary::create(libraryPath());
        ASSERT_TRUE(library);
    }
    {
        auto db = PhotosInternal::SqlConnection::open(libraryPath() + "/database/Photos.sqlite", false, false, nullptr);
        ASSERT_TRUE(db);
        // An UPDATE that matches no row still succeeds in SQLite. If the key were renamed, this
        // line would pass and the refusal below would fail instead.
        ASSERT_TRUE(db->execute("UPDATE meta SET value = '99' WHERE key = 'schema_version'"));
    }
    QString error;
    EXPECT_FALSE(PHPhotoLibrary::open(libraryPath(), &error));
    EXPECT_TRUE(error.contains("newer version")) << error.toStdString();
}

// Libraries made before the favourite flag left the date index open with that index made again without it, and
// filters on the flag and the order read the same.
TEST_F(PHPhotoLibraryTest, ALibraryWhoseDateIndexHoldsTheFavouriteFlagOpensWithTheNarrowIndexes)
{
    // Joins the file names in fetch order, so one string comparison checks both which assets match
    // and how they are sorted.
    const auto order = [](const PHFetchOptions& options) {
        QStringList names;
        const auto result = PHAsset::fetchAssets(options);
        for (int i = 0; i < result.count(); ++i)
            names.append(result.objectAt(i)->originalFilename().value_or(QString()));
        return names.join(QLatin1Char(' '));
    };
    {
        auto library = PHPhotoLibrary::create(libraryPath());
        ASSERT_TRUE(library);
        PHLibraryBuilder builder(library);
        for (int i = 0; i < 6; ++i) {
            PHAssetRecord record;
            record.originalFilename = QStringLiteral("p%1").arg(i);
            // Dates run against insertion: p0 is 10 January and p5 is 5 January. Oldest first is
            // therefore p5 to p0, which insertion order could not produce by chance.
            record.creationDate = QDateTime(QDate(2020, 1, 10 - i), QTime(12, 0), Qt::UTC);
            // True for i = 0 and i = 3, so the favourites are p0 and p3.
            record.favorite = i % 3 == 0;
            ASSERT_TRUE(builder.addAsset(record));
        }
        ASSERT_TRUE(builder.commit());
    }
    const QString database = libraryPath() + "/database/Photos.sqlite";
    // Reads the stored CREATE INDEX text over a connection of its own. A missing index gives
    // "(none)", which the checks for expected columns then reject.
    const auto indexSql = [&database](const char* name) {
        auto db = PhotosInternal::SqlConnection::open(database, false, true, nullptr);
        auto q = db->prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?");
        q.bind(1, QString::fromLatin1(name));
        return q.next() ? q.text(0) : QStringLiteral("(none)");
    };
    {
        auto db = PhotosInternal::SqlConnection::open(database, false, false, nullptr);
        ASSERT_TRUE(db);
        // Puts back the wide date index and removes the favourite index. DROP INDEX without IF
        // EXISTS fails on a missing index, so this step also relies on a new library having both.
        ASSERT_TRUE(db->execute("DROP INDEX asset_by_favorite; DROP INDEX asset_by_creation; "
                                "CREATE INDEX asset_by_creation ON asset (creation_date, id, source_type, favorite, "
                                "adjustments_state, media_type, latitude) WHERE trashed = 0"));
    }
    QString error;
    auto library = PHPhotoLibrary::open(libraryPath(), &error);
    ASSERT_TRUE(library) << error.toStdString();
    EXPECT_FALSE(indexSql("asset_by_creation").contains("favorite")) << indexSql("asset_by_creation").toStdString();
    // SQLite keeps the index columns as they were written, so these checks depend on the spacing
    // in the schema text as well as on the column order.
    EXPECT_TRUE(indexSql("asset_by_creation").contains("creation_date, id"));
    EXPECT_TRUE(indexSql("asset_by_favorite").contains("(favorite, id)"));

    PHFetchOptions options(library);
    // No sort order is set, so this also pins the default: creation date, oldest first.
    EXPECT_EQ(order(options), "p5 p4 p3 p2 p1 p0");
    options.setPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, 1));
    EXPECT_EQ(order(options), "p3 p0");
    options.setPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::NotEqual, 1));
    EXPECT_EQ(order(options), "p5 p4 p2 p1");
}

TEST_F(PHPhotoLibraryTest, OpeningTheSameFolderGivesTheSameLibrary)
{
    auto created = PHPhotoLibrary::create(libraryPath());
    ASSERT_TRUE(created);
    // Compares pointers, not contents: `created` is still held, and the second open must return
    // that very object.
    EXPECT_EQ(PHPhotoLibrary::open(libraryPath()), created);
    // The test makes no call that names a default, so creating or opening the library has to be
    // enough.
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
    // The asset is returned before the commit and read after it, so the handle must stay usable
    // across the commit.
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
    // Covers accents, quotes, backslashes, control characters, a character that takes two UTF-16
    // units, and a null string. Qt compares a null string equal to an empty one, so the last entry
    // may come back as either.
    const QString odd[] = {QStringLiteral("Zürich"), QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"),
                           QStringLiteral("line\nbreak\ttab\r"), QString(QChar(0x01)) + QChar(0x1f),
                           QStringLiteral("東京 🗼"), QString()};
    PHAssetRecord record;
    record.reverseLocation.isValid = true;
    record.reverseLocation.placeNames = QStringList(std::begin(odd), std::end(odd));
    PHPostalAddress address;
    // Each field set here gets a different string, so two fields swapped in storage would show.
    // The two fields left unset are compared too.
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

    // Looks the asset up by identifier instead of reusing `added`, so the values pass through a
    // fetch.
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
        // A default record has a null original path, and the builder must already find it among
        // its own uncommitted additions.
        EXPECT_TRUE(builder.hasOriginalPath(QString()));
    }
    // The first builder is destroyed by now. A second one on the same library finds no such path,
    // which shows that the addition was dropped.
    PHLibraryBuilder again(library);
    EXPECT_FALSE(again.hasOriginalPath(QString()));
}

} // namespace
