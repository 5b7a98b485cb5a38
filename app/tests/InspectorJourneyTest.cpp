// The inspector as a user drives it in the main window: a photo clicked in the grid, its title typed into the
// inspector while the library changes elsewhere, Escape, and the place of an imported geotagged photo.

#include "app/MainMenu.h"
#include "app/MainWindowController.h"
#include "platform/actions/ActionRouter.h"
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
#include "viewer/sidebar/MainSidebarViewController.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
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
public:
    ~InspectorJourneyTest() override
    {
        pumpUntil(allChangesComplete, kGuardMs);
        if (m_routed)
            ActionRouter::shared().setFallbackWindow(nullptr);
    }

    // The main window showing an album of `photos`, once the library has told everyone of the album.
    void show(const AssetList& photos)
    {
        // An album of its own: the library is shared by the tests of this program.
        const QString title = QStringLiteral("Inspector journey %1").arg(QUuid::createUuid().toString());
        const PHAssetCollectionPtr album = ManagedLibrary::instance().addAlbum(title, photos);
        settle();
        m_controller.showWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controller.window()));
        // The sidebar loads after the window shows and then selects its remembered row; the album is chosen after.
        ASSERT_TRUE(pumpUntil([&] { return m_controller.sidebarViewController()->topLevelItems().has_value(); },
                              kGuardMs));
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
    // The same, with the menu bar routed as the application routes it, so that a command's key reaches the viewer.
    void showWithMenuBar(const AssetList& photos)
    {
        QMenuBar* bar = MainMenu::build();
        m_controller.window()->setMenuBar(bar);
        ActionRouter::shared().attachMenuBar(bar);
        ActionRouter::shared().setFallbackWindow(m_controller.window());
        m_routed = true;
        show(photos);
    }
    MainWindow* window() { return m_controller.window(); }
    MainViewerViewController* viewer() { return m_controller.viewerViewController(); }
    InspectorViewController* inspector() { return m_controller.inspectorViewController(); }
    PhotoGridCollectionView* grid()
    {
        return static_cast<PhotoGridViewController*>(viewer()->photoGridViewController())->collectionView();
    }
    // The window's visible widget of this name (one closed before may not be gone yet).
    template <class T> T* shown(const QString& name)
    {
        for (T* widget : m_controller.window()->findChildren<T*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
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
    bool m_routed = false;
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
        // Pictures of their own: the library is shared by the tests of this program (and by repeated runs), and
        // the same bytes again would be skipped as a duplicate.
        DemoLibraryGenerator::ImageSpec unique = spec;
        unique.seed = QUuid::createUuid().data1;
        QString error;
        EXPECT_TRUE(DemoLibraryGenerator::writeImage(folder + QLatin1Char('/') + name, unique, &error)) << error.toStdString();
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
// clock, in the camera's zone, and its Reset goes back to that zone.
void openPhotoTimeSheetOnImported(InspectorJourneyTest& test, const DemoLibraryGenerator::ImageSpec& spec, QTime clock,
                                  const QString& zone)
{
    QTemporaryDir files;
    const AssetList photos = importPhotos(files, {{QStringLiteral("ZONE.jpg"), spec}});
    ASSERT_EQ(photos.size(), 1u);
    QFile log(files.filePath(QStringLiteral("Day.gpx")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>Day</name>"
              "<trkseg><trkpt lat=\"45.43\" lon=\"12.33\"><time>2017-04-25T00:00:00Z</time></trkpt>"
              "<trkpt lat=\"45.44\" lon=\"12.34\"><time>2017-04-25T01:00:00Z</time></trkpt></trkseg></trk></gpx>");
    log.close();
    test.showWithMenuBar(photos);
    test.clickPhoto(0);
    ASSERT_TRUE(pumpUntil([&] { return test.shows(photos[0]); }, kGuardMs));
    MainWindow* window = test.window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(test.grid(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget* panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (panel = test.shown<QWidget>(QStringLiteral("trackLogPanel"))); }, kGuardMs));
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    QTest::keyClicks(name, log.fileName());
    QTest::keyClick(name, Qt::Key_Return);
    QDialog* sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (sheet = test.shown<QDialog>(QStringLiteral("TrackLogSetupSheet"))); }, kGuardMs));
    auto* picker = sheet->findChild<QDateTimeEdit*>(QStringLiteral("datePicker"));
    auto* zoneButton = sheet->findChild<QAbstractButton*>(QStringLiteral("timeZonePopUpButton"));
    auto* reset = sheet->findChild<QPushButton*>(QStringLiteral("resetPhotoTimeButton"));
    ASSERT_TRUE(picker && zoneButton && reset);
    EXPECT_EQ(picker->time(), clock);
    EXPECT_EQ(zoneButton->text(), zone);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(picker->time(), clock);
    EXPECT_EQ(zoneButton->text(), zone);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return !test.shown<QDialog>(QStringLiteral("TrackLogSetupSheet")); }, kGuardMs));
}

TEST_F(InspectorJourneyTest, ThePhotoTimeSheetOpensInTheCameraZoneOfAnImportedPhoto)
{
    DemoLibraryGenerator::ImageSpec exif; // a whole-hour zone, from EXIF
    exif.width = 60;
    exif.height = 40;
    exif.localDateTime = QStringLiteral("2017:04:24 17:46:13");
    exif.offset = QStringLiteral("-07:00");
    openPhotoTimeSheetOnImported(*this, exif, QTime(17, 46, 13), QStringLiteral("GMT-7"));
}

TEST_F(InspectorJourneyTest, ThePhotoTimeSheetOpensInTheQuarterHourZoneOfAnImportedPhoto)
{
    DemoLibraryGenerator::ImageSpec xmp; // a quarter-hour zone, from XMP
    xmp.width = 60;
    xmp.height = 40;
    xmp.seed = 2;
    xmp.tags = {{QStringLiteral("Xmp.xmp.CreateDate"), QStringLiteral("2016-11-02T09:15:00+05:45")}};
    openPhotoTimeSheetOnImported(*this, xmp, QTime(9, 15), QStringLiteral("GMT+05:45"));
}

} // namespace
