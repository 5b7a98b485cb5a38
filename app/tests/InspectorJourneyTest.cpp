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
#include "tools/photolibrary/PhotoMetadataReader.h"
#include "platform/core/UndoManager.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"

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

// A photo as the library tool imports it from a camera file with GPS data: a location, no place names yet.
PHAssetPtr importGeotaggedPhoto(const QTemporaryDir& dir)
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
    const QString path = dir.filePath(QStringLiteral("IMG_GEO.jpg"));
    QString error;
    EXPECT_TRUE(DemoLibraryGenerator::writeImage(path, spec, &error)) << error.toStdString();
    PHAssetRecord record;
    EXPECT_TRUE(PhotoMetadataReader::read(path, record, &error)) << error.toStdString();
    EXPECT_TRUE(record.location);
    return ManagedLibrary::instance().addPhoto(record);
}

TEST_F(InspectorJourneyTest, AnImportedGeotaggedPhotoWaitsForNothingAndTheColumnFitsTheWindow)
{
    QTemporaryDir files;
    const PHAssetPtr geotagged = importGeotaggedPhoto(files);
    ASSERT_TRUE(geotagged);
    show({geotagged});
    MainWindow* window = m_controller.window();
    window->resize(window->minimumSizeHint().width(), 640);
    clickPhoto(0);
    ASSERT_TRUE(pumpUntil([&] { return shows(geotagged) && inspector()->hasAssets(); }, kGuardMs));
    pumpEvents();

    EXPECT_FALSE(inspector()->waitingForLocationData());
    EXPECT_EQ(field<QLabel>("placeLabel")->text(), QStringLiteral("Unknown Place"));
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

} // namespace
