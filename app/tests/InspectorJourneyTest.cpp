// The inspector as a user drives it in the main window: a photo clicked in the grid, its title typed into the
// inspector while the library changes elsewhere, Escape, and the place of an imported geotagged photo.

#include "app/MainWindowController.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/AssetCollection.h"
#include "library/tests/OperationSupport.h"
#include "platform/testing/QtPrinters.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "tools/photolibrary/PhotoImporter.h"
#include "platform/maps/places/PlaceIndex.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "platform/core/UndoManager.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QToolButton>

namespace {

constexpr int kGuardMs = 30000;

std::optional<QString> titleOf(const PHAssetPtr& photo)
{
    const AssetList found = PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()});
    return found.empty() ? std::nullopt : found.front()->title();
}

class InspectorJourneyTest : public ::testing::Test {
protected:
    ~InspectorJourneyTest() override { pumpUntil(allChangesComplete, kGuardMs); }

    // The main window showing an album of `photos`, once the library has told everyone of the album.
    void show(const AssetList& photos)
    {
        // An album of its own: the library is shared by the tests of this program.
        const QString title = QStringLiteral("Inspector journey %1").arg(QUuid::createUuid().toString());
        const PHAssetCollectionPtr album = ManagedLibrary::instance().addAlbum(title, photos);
        settle();
        m_controller.showWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controller.window()));
        settle();
        m_controller.setCollection(album);
        ASSERT_TRUE(pumpUntil([&] { return grid()->model() && grid()->model()->rowCount() == int(photos.size()); },
                              kGuardMs));
        settle();
        ASSERT_EQ(grid()->model()->rowCount(), int(photos.size()));
    }
    static void settle()
    {
        ManagedLibrary::instance().library()->performChangesAndWait([] {});
        pumpEvents();
    }
    MainViewerViewController* viewer() { return m_controller.viewerViewController(); }
    InspectorViewController* inspector() { return m_controller.inspectorViewController(); }
    PhotoGridCollectionView* grid()
    {
        return static_cast<PhotoGridViewController*>(viewer()->photoGridViewController())->collectionView();
    }
    template <class T> T* field(const char* name)
    {
        return inspector()->view()->findChild<T*>(QString::fromLatin1(name));
    }
    void clickPhoto(int row)
    {
        // The cells are laid out once the grid has its size; a click lands on the cell drawn there.
        const QModelIndex index = grid()->model()->index(row, 0);
        ASSERT_TRUE(pumpUntil([&] {
            const QRect cell = grid()->visualRect(index);
            return !cell.isEmpty() && grid()->indexAt(cell.center()) == index;
        }, kGuardMs));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, grid()->visualRect(index).center());
    }
    // The inspector shows this photo alone.
    bool shows(const PHAssetPtr& photo)
    {
        const std::optional<AssetList>& shown = inspector()->assets();
        return shown && shown->size() == 1 && shown->front()->localIdentifier() == photo->localIdentifier();
    }
    void clickInto(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        ASSERT_TRUE(pumpUntil([widget] { return widget->hasFocus(); }, kGuardMs));
    }

    MainWindowController m_controller;
};

TEST_F(InspectorJourneyTest, ATitleBeingTypedSurvivesALibraryChangeAndEscapeThrowsItAway)
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(3);
    show(photos);
    clickPhoto(0);
    ASSERT_TRUE(pumpUntil([&] { return shows(photos[0]); }, kGuardMs));
    auto* title = field<QLineEdit>("titleField");
    ASSERT_TRUE(title);
    ASSERT_EQ(title->text(), photos[0]->title().value_or(QString()));

    clickInto(title);
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(title, QStringLiteral("Ha"));
    // Another photo of the album changes meanwhile: the viewer sends its (unchanged) selection again.
    QSignalSpy resent(viewer(), &MainViewerViewController::selectedAssetsChanged);
    PhotoLibraryManager::setFavorites({photos[1]}, {{photos[1], true}}, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return resent.count() > 0 && allChangesComplete(); }, kGuardMs));
    pumpEvents();
    EXPECT_EQ(titleOf(photos[0]), photos[0]->title()) << "nothing is written while the user types";
    QTest::keyClicks(title, QStringLiteral("rbour"));
    EXPECT_EQ(title->text(), QStringLiteral("Harbour"));
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return titleOf(photos[0]) == QStringLiteral("Harbour"); }, kGuardMs));
    ASSERT_TRUE(pumpUntil(allChangesComplete, kGuardMs));
    EXPECT_EQ(m_controller.window()->undoManager()->undoActionName(), QStringLiteral("Rename"));
    const size_t tasks = PhotoLibraryTask::tasks().size();

    // A typo thrown away with Escape stays away when the field is left.
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(title, QStringLiteral("Typo"));
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_EQ(title->text(), QStringLiteral("Harbour"));
    EXPECT_FALSE(title->hasFocus());
    clickPhoto(0);
    pumpEvents();
    ASSERT_TRUE(pumpUntil(allChangesComplete, kGuardMs));
    EXPECT_EQ(PhotoLibraryTask::tasks().size(), tasks) << "no rename after Escape";
    EXPECT_EQ(titleOf(photos[0]), QStringLiteral("Harbour"));
    EXPECT_EQ(title->text(), QStringLiteral("Harbour"));
}

// Photos as the library tool imports them from camera files: written with the metadata given, imported into the
// shared library by the tool's own import.
AssetList importPhotos(const QTemporaryDir& dir, const std::vector<std::pair<QString, DemoLibraryGenerator::ImageSpec>>& files)
{
    const QString folder = dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(folder);
    for (const auto& [name, spec] : files) {
        QString error;
        EXPECT_TRUE(DemoLibraryGenerator::writeImage(folder + QLatin1Char('/') + name, spec, &error)) << error.toStdString();
    }
    const PhotoImporter::Result result = PhotoImporter(ManagedLibrary::instance().library(), false).run({folder});
    EXPECT_TRUE(result.ok() && result.warnings.isEmpty()) << result.failures.join('\n').toStdString();
    AssetList photos;
    for (const auto& [name, spec] : files) {
        PHFetchOptions options(ManagedLibrary::instance().library());
        for (const PHAssetPtr& photo : PHAsset::fetchAssets(result.importedIdentifiers, options))
            if (photo->originalFilename() == name)
                photos.push_back(photo);
    }
    EXPECT_EQ(photos.size(), files.size());
    return photos;
}

// A camera file with GPS data, taken in Venice with the camera's clock at UTC+02:00.
DemoLibraryGenerator::ImageSpec geotaggedSpec()
{
    DemoLibraryGenerator::ImageSpec spec;
    spec.width = 120;
    spec.height = 80;
    spec.localDateTime = QStringLiteral("2022:06:01 10:11:12");
    spec.offset = QStringLiteral("+02:00");
    spec.hasLocation = true;
    spec.latitude = 45.4341;
    spec.longitude = 12.3388;
    spec.altitude = 3;
    return spec;
}

// Imported with a location, a photo has its place names at once: the inspector, the list's Place column and the
// map's label (the bundled place data's city) name the same place, and nothing is waited for.
TEST_F(InspectorJourneyTest, AnImportedGeotaggedPhotoIsNamedAtOnceAndTheColumnFitsTheWindow)
{
    QTemporaryDir files;
    const AssetList imported = importPhotos(files, {{QStringLiteral("IMG_GEO.jpg"), geotaggedSpec()}});
    ASSERT_EQ(imported.size(), 1u);
    const PHAssetPtr geotagged = imported.front();
    show({geotagged});
    MainWindow* window = m_controller.window();
    window->resize(window->minimumSizeHint().width(), 640);
    clickPhoto(0);
    ASSERT_TRUE(pumpUntil([&] { return shows(geotagged) && inspector()->hasAssets(); }, kGuardMs));
    pumpEvents();

    const std::shared_ptr<const PlaceIndex> places = PlaceIndex::shared();
    ASSERT_TRUE(places);
    const Placemark* city = places->nearestCity({45.4341, 12.3388}, 50000);
    ASSERT_TRUE(city);
    const QStringList names = places->placeNames({45.4341, 12.3388});
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.front(), city->name);
    EXPECT_FALSE(inspector()->waitingForLocationData());
    EXPECT_EQ(field<QLabel>("placeLabel")->text(), names.join(QStringLiteral(", ")));
    EXPECT_EQ(grid()->model()->index(0, AssetCollectionItemModel::PlaceColumn).data().toString(),
              names.join(QLatin1Char('\n')));
    EXPECT_FALSE(field<QWidget>("pokePhotosButton")->isVisible());
    EXPECT_FALSE(field<QWidget>("locationDataPopoverButton")->isVisible());
    EXPECT_TRUE(field<QWidget>("mapViewBox")->isVisible());

    // Every control of the column lies inside the window, however narrow the window is.
    QWidget* column = inspector()->view();
    ASSERT_TRUE(column->isVisible());
    const QRect inWindow(column->mapTo(window, QPoint(0, 0)), column->size());
    EXPECT_LE(inWindow.right(), window->width() - 1);
    for (QWidget* control : column->findChildren<QPushButton*>()) {
        if (!control->isVisible())
            continue;
        const QPoint right = control->mapTo(column, QPoint(control->width() - 1, 0));
        EXPECT_LT(right.x(), column->width()) << control->objectName().toStdString();
    }

    // The info buttons show the bundled symbol, not a character the font may lack.
    for (const char* name : {"locationDataPopoverButton", "sharedAlbumPopoverButton"}) {
        auto* button = field<QToolButton>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name;
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << name;
    }
}

// The photo-time sheet opened from the main window on an imported photo shows the photo's time on the camera's own
// clock, in the camera's zone, and its Reset goes back to that zone: a whole-hour zone from EXIF and a quarter-hour
// one from XMP.
TEST_F(InspectorJourneyTest, ThePhotoTimeSheetOpensInTheCameraZoneOfAnImportedPhoto)
{
    QTemporaryDir files;
    DemoLibraryGenerator::ImageSpec exif;
    exif.width = 60;
    exif.height = 40;
    exif.localDateTime = QStringLiteral("2017:04:24 17:46:13");
    exif.offset = QStringLiteral("-07:00");
    DemoLibraryGenerator::ImageSpec xmp;
    xmp.width = 60;
    xmp.height = 40;
    xmp.seed = 2;
    xmp.tags = {{QStringLiteral("Xmp.xmp.CreateDate"), QStringLiteral("2016-11-02T09:15:00+05:45")}};
    const AssetList photos = importPhotos(files, {{QStringLiteral("EXIF_ZONE.jpg"), exif}, {QStringLiteral("XMP_ZONE.jpg"), xmp}});
    ASSERT_EQ(photos.size(), 2u);
    QFile log(files.filePath(QStringLiteral("Day.gpx")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>Day</name>"
              "<trkseg><trkpt lat=\"45.43\" lon=\"12.33\"><time>2017-04-25T00:00:00Z</time></trkpt>"
              "<trkpt lat=\"45.44\" lon=\"12.34\"><time>2017-04-25T01:00:00Z</time></trkpt></trkseg></trk></gpx>");
    log.close();
    show(photos);

    const struct {
        const PHAssetPtr& photo;
        QTime clock;
        const char* zone;
    } cases[] = {{photos[0], QTime(17, 46, 13), "GMT-7"}, {photos[1], QTime(9, 15), "GMT+05:45"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const int row = [&] {
            for (int i = 0; i < grid()->model()->rowCount(); ++i)
                if (grid()->model()->index(i, 0).data(AssetCollectionItemModel::LocalIdentifierRole) == c.photo->localIdentifier())
                    return i;
            return -1;
        }();
        ASSERT_GE(row, 0);
        clickPhoto(row);
        ASSERT_TRUE(pumpUntil([&] { return shows(c.photo); }, kGuardMs));
        MainWindow* window = m_controller.window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(grid(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QWidget* panel = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (panel = window->findChild<QWidget*>(QStringLiteral("trackLogPanel"))) && panel->isVisible(); }, kGuardMs));
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        QTest::keyClicks(name, log.fileName());
        QTest::keyClick(name, Qt::Key_Return);
        QDialog* sheet = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (sheet = window->findChild<QDialog*>(QStringLiteral("TrackLogSetupSheet"))) && sheet->isVisible(); }, kGuardMs));
        auto* picker = sheet->findChild<QDateTimeEdit*>(QStringLiteral("datePicker"));
        auto* zone = sheet->findChild<QAbstractButton*>(QStringLiteral("timeZonePopUpButton"));
        ASSERT_TRUE(picker && zone);
        EXPECT_EQ(picker->time(), c.clock);
        EXPECT_EQ(zone->text(), QString::fromLatin1(c.zone));
        auto* reset = sheet->findChild<QPushButton*>(QStringLiteral("resetPhotoTimeButton"));
        ASSERT_TRUE(reset);
        QTest::mouseClick(reset, Qt::LeftButton);
        EXPECT_EQ(picker->time(), c.clock);
        EXPECT_EQ(zone->text(), QString::fromLatin1(c.zone));
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            auto* open = window->findChild<QDialog*>(QStringLiteral("TrackLogSetupSheet"));
            return !open || !open->isVisible();
        }, kGuardMs));
    }
}

} // namespace
