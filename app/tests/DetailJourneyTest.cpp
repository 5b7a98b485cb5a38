// The single and compare presentations as a user reaches them in the main window: the grid, Space, the arrow keys,
// the menus' Next Photo, Delete and zoom shortcuts, a double click back to the grid, and compare with synced zoom.
#include "app/tests/MainWindowHarness.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/detail/PhotoCompareViewController.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/detail/SingleScrollView.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/tests/ManagedLibrary.h"
#include "library/tests/OperationSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/testing/EventPump.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "viewer/MainViewerViewController.h"
#include "ui/window/MainWindow.h"

#include <QMenuBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

AssetList addPhotos(QTemporaryDir& dir, int count)
{
    AssetList photos;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("JOURNEY_%1.JPG").arg(i));
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = 900;
        spec.height = 600;
        spec.seed = quint32(40 + i);
        QString error;
        EXPECT_TRUE(DemoLibraryGenerator::writeImage(path, spec, &error)) << error.toStdString();
        PHAssetRecord record;
        record.title = QStringLiteral("Journey %1").arg(i);
        record.originalPath = path;
        record.pixelWidth = spec.width;
        record.pixelHeight = spec.height;
        photos.push_back(ManagedLibrary::instance().addPhoto(record));
    }
    return photos;
}

// The album is chosen in the sidebar as a user does: shown behind the sidebar's back, the sidebar's own choice of
// the whole library would replace it.
struct Journey {
    QTemporaryDir dir;
    AssetList photos = addPhotos(dir, 4);
    QString title = titled("Journey");
    PHAssetCollectionPtr album = ManagedLibrary::instance().addAlbum(title, photos);
    MainWindowHarness harness;
    MainWindowController& controller = harness.controller;
    MainWindow* window = controller.window();
    QWindow* handle = nullptr;

    Journey()
    {
        EXPECT_TRUE(harness.showAlbumInGrid(title, int(photos.size())));
        window->activateWindow();
        handle = window->windowHandle();
        pumpEvents();
    }
    MainViewerViewController* viewer() const { return controller.viewerViewController(); }
    PhotoGridCollectionView* grid() const { return harness.gridView(); }
    auto* single() const { return qobject_cast<PhotoSingleViewController*>(viewer()->photoSingleViewController()); }
    auto* compare() const { return qobject_cast<PhotoCompareViewController*>(viewer()->photoCompareViewController()); }
    QString inspected() const
    {
        const auto assets = controller.inspectorViewController()->assets().value_or(AssetList());
        return assets.size() == 1 ? assets.front()->title().value_or(QString()) : QStringLiteral("%1 photos").arg(assets.size());
    }
    void clickCell(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        const QPoint at = grid()->viewport()->mapTo(window, cell.topLeft() + QPoint(cell.width() / 2, 40));
        QTest::mouseClick(handle, Qt::LeftButton, modifiers, at);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(handle, key, modifiers); }
};

TEST(DetailJourneyTest, SinglePhotoFromTheGridAndBack)
{
    Journey j;
    j.clickCell(1);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 1"); }));
    j.key(Qt::Key_Space);
    ASSERT_EQ(j.viewer()->shownPresentation(), 2);
    ASSERT_TRUE(pumpUntil([&] { return j.single()->imageView()->image().width() == 900; }));
    EXPECT_EQ(j.single()->assetLocalIdentifier(), j.photos[1]->localIdentifier());

    // The arrow key and the menu's Next Photo both move the photo on screen, and the inspector follows.
    j.key(Qt::Key_Right);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 2"); }));
    j.key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 3"); }));
    EXPECT_EQ(j.single()->assetLocalIdentifier(), j.photos[3]->localIdentifier());

    // Zoom In from the menu's shortcut.
    j.key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(j.single()->scrollView()->magnification(), 2.0);

    // Delete (the menu's shortcut) removes the photo on screen from the album.
    j.key(Qt::Key_Delete);
    ASSERT_TRUE(pumpUntil([&] { return albumContents(j.album).size() == 3; }));
    EXPECT_FALSE(albumContents(j.album).contains(j.photos[3]->localIdentifier()));

    // A double click goes back to the grid.
    QWidget* image = j.single()->imageView();
    QTest::mouseDClick(j.handle, Qt::LeftButton, {}, image->mapTo(j.window, image->rect().center()));
    EXPECT_EQ(j.viewer()->shownPresentation(), 0);
}

TEST(DetailJourneyTest, CompareTwoSelectedWithSyncedZoom)
{
    Journey j;
    j.clickCell(0);
    j.clickCell(2, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("2 photos"); }));
    ASSERT_TRUE(ActionRouter::shared().sendAction("switchToCompare:", nullptr, nullptr));
    ASSERT_EQ(j.viewer()->shownPresentation(), 3);
    // The candidate is the selection target: the inspector shows it.
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 2"); }));
    j.key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(j.compare()->pickScrollView()->magnification(), 2.0);
    EXPECT_EQ(j.compare()->candidateScrollView()->magnification(), 2.0);
    j.key(Qt::Key_Right, Qt::ControlModifier); // Next Photo steps the candidate: at the end it stays
    EXPECT_EQ(j.inspected(), QStringLiteral("Journey 2"));
}

} // namespace
