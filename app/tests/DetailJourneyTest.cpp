// The single and compare presentations as a user reaches them in the main window: the grid, Space, the arrow keys,
// the menus' Next Photo, Delete and zoom shortcuts, a double click back to the grid, and compare with synced zoom.
#include "app/tests/MainWindowHarness.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/detail/PhotoCompareViewController.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/detail/SingleScrollView.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "itemviews/list/PhotoListTableView.h"
#include "itemviews/list/PhotoListViewController.h"
#include "library/PHAssetExtension.h"
#include "library/tests/ManagedLibrary.h"
#include "library/tests/OperationSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/sharing/ShareMenu.h"
#include "platform/testing/EventPump.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "viewer/MainViewerViewController.h"
#include "ui/window/MainWindow.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenuBar>
#include <QToolButton>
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
    inline static int journeys = 0;
    QString title = QStringLiteral("%1.%2").arg(titled("Journey")).arg(++journeys); // a test may make several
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
    // A point on the photo's picture, in the window.
    QPoint onCell(int row) const
    {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        return grid()->viewport()->mapTo(window, cell.topLeft() + QPoint(cell.width() / 2, 40));
    }
    void clickCell(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(handle, Qt::LeftButton, modifiers, onCell(row));
    }
    PhotoListTableView* table() const
    {
        return qobject_cast<PhotoListViewController*>(viewer()->photoListViewController())->tableView();
    }
    QPoint onRow(int row) const
    {
        const QRect cell = table()->visualRect(table()->model()->index(row, AssetCollectionItemModel::TitleColumn));
        return table()->viewport()->mapTo(window, cell.center());
    }
    QString shown() const { return single()->assetLocalIdentifier().value_or(QString()); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(handle, key, modifiers); }
    // Which of the journey's photos carry the keyword, by their place in `photos`.
    std::vector<int> carrying(const QString& keyword) const
    {
        std::vector<int> found;
        for (size_t i = 0; i < photos.size(); ++i)
            if (PHAssetExtension::morvaneFetchKeywordTitles(*photos[i]).value_or(QSet<QString>()).contains(keyword))
                found.push_back(int(i));
        return found;
    }
    int placeOf(const QString& localIdentifier) const
    {
        for (size_t i = 0; i < photos.size(); ++i)
            if (photos[i]->localIdentifier() == localIdentifier)
                return int(i);
        return -1;
    }
};

// A keyword with a hot key of its own, made once per test program, before the window whose hot keys read it (the
// library builder tells no one of its changes). A repeated test finds it in place.
QString addHotKeyword(const QString& title, const QString& shortcut)
{
    if (PHKeyword::fetchKeywords({title}, PhotoLibraryManager::makeFetchOptions()).count() == 0) {
        PHLibraryBuilder builder(ManagedLibrary::instance().library());
        builder.addKeyword(title, shortcut);
        QString error;
        EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    }
    return title;
}

// The hot keys have the shortcut once the window has read the library's keywords.
bool hotKeyReady(MainViewerViewController* viewer, const QString& shortcut)
{
    return pumpUntil([&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, shortcut);
        return viewer->isKeywordHotKey(press);
    });
}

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

// The share item of the photos' action menu offers the desktop's services for the originals of the photos it
// applies to, and only for originals that are on the disk.
TEST(DetailJourneyTest, ShareOffersTheDesktopsServicesForTheOriginals)
{
    Journey j;
    j.clickCell(0);
    j.clickCell(2, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("2 photos"); }));

    QWidget* viewport = j.grid()->viewport();
    const auto openShare = [&]() -> QMenu* {
        const QPoint at = j.grid()->visualRect(j.grid()->model()->index(2, 0)).center();
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        auto* menu = j.grid()->findChild<QMenu*>(QStringLiteral("actionMenu"));
        if (!menu || !pumpUntil([&] { return menu->isVisible(); }))
            return nullptr;
        QAction* share = nullptr;
        for (QAction* item : menu->actions())
            if (ActionRouter::selector(item) == "share:")
                share = item;
        if (!share || !share->isEnabled() || !share->menu())
            return nullptr;
        emit share->menu()->aboutToShow();
        menu->hide();
        return share->menu();
    };

    QMenu* services = openShare();
    ASSERT_TRUE(services);
    EXPECT_EQ(ShareMenu::files(services), (QStringList{j.photos[0]->originalPath(), j.photos[2]->originalPath()}));
    const QList<QAction*> offered = services->actions();
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [](const QAction* item) { return item->isEnabled(); }));

    ASSERT_TRUE(QFile::remove(j.photos[2]->originalPath()));
    services = openShare();
    ASSERT_TRUE(services);
    EXPECT_EQ(ShareMenu::files(services), QStringList{j.photos[0]->originalPath()});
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

// A hot key typed while one photo of a larger selection is on screen changes that photo only, and then the next.
TEST(DetailJourneyTest, AHotKeyInTheSinglePhotoChangesOnlyThePhotoOnScreen)
{
    const QString keyword = addHotKeyword(QStringLiteral("Single hot"), QStringLiteral("h"));
    Journey j;
    ASSERT_TRUE(hotKeyReady(j.viewer(), QStringLiteral("h")));
    j.clickCell(0);
    j.clickCell(3, Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("4 photos"); }));
    // The menu's Single Photo keeps the grid's selection (Space would make the photo under it the only one).
    j.key(Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(j.viewer()->shownPresentation(), 2);
    const int shown = j.placeOf(j.shown());
    ASSERT_GE(shown, 0);

    j.key(Qt::Key_H);
    ASSERT_TRUE(pumpUntil([&] { return !j.carrying(keyword).empty(); }));
    ASSERT_TRUE(waitForQueuedChanges());
    EXPECT_EQ(j.carrying(keyword), std::vector<int>{shown});

    const int next = shown < 3 ? shown + 1 : shown - 1;
    j.key(shown < 3 ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_TRUE(pumpUntil([&] { return j.placeOf(j.shown()) == next; }));
    j.key(Qt::Key_H);
    ASSERT_TRUE(pumpUntil([&] { return j.carrying(keyword).size() == 2; }));
    ASSERT_TRUE(waitForQueuedChanges());
    EXPECT_EQ(j.carrying(keyword), (std::vector<int>{std::min(shown, next), std::max(shown, next)}));
}

// In the comparison the hot key changes the side the inspector shows (the candidate), never the pick as well; the
// Commit Pick button makes the pick the selection and brings the grid back.
TEST(DetailJourneyTest, CompareHotKeyChangesTheTargetAndCommitPickSelectsThePick)
{
    const QString keyword = addHotKeyword(QStringLiteral("Compare hot"), QStringLiteral("c"));
    Journey j;
    ASSERT_TRUE(hotKeyReady(j.viewer(), QStringLiteral("c")));
    j.clickCell(0);
    j.clickCell(2, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("2 photos"); }));
    j.key(Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(j.viewer()->shownPresentation(), 3);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 2"); }));

    j.key(Qt::Key_C);
    ASSERT_TRUE(pumpUntil([&] { return !j.carrying(keyword).empty(); }));
    ASSERT_TRUE(waitForQueuedChanges());
    EXPECT_EQ(j.carrying(keyword), std::vector<int>{2});

    auto* commit = j.compare()->view()->findChild<QToolButton*>(QStringLiteral("commitPickButton"));
    ASSERT_TRUE(commit && commit->isVisible() && commit->isEnabled());
    QTest::mouseClick(j.handle, Qt::LeftButton, {}, commit->mapTo(j.window, commit->rect().center()));
    ASSERT_TRUE(pumpUntil([&] { return j.viewer()->shownPresentation() == 0; }));
    EXPECT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 0"); })) << "the pick alone is selected";
}

// A double click on one of several selected photos shows that photo. With Shift the range stays selected, and the
// detail steps through those photos only.
TEST(DetailJourneyTest, ADoubleClickAmongSeveralSelectedShowsTheClickedPhoto)
{
    struct Case {
        const char* name;
        bool list;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> photosInDetail; // the photos the detail steps through, where the selection is known
    };
    for (const Case& c : {Case{"grid", false, {}, std::nullopt}, Case{"grid with Shift", false, Qt::ShiftModifier, 3},
                          Case{"list with Shift", true, Qt::ShiftModifier, 3}}) {
        SCOPED_TRACE(c.name);
        Journey j;
        if (c.list) {
            ASSERT_TRUE(j.harness.choose("switchPresentation:", 1)); // View ▸ as List
            ASSERT_TRUE(pumpUntil([&] { return j.table()->isVisible(); }));
        }
        const auto at = [&](int row) { return c.list ? j.onRow(row) : j.onCell(row); };
        QTest::mouseClick(j.handle, Qt::LeftButton, {}, at(0));
        QTest::mouseClick(j.handle, Qt::LeftButton, Qt::ShiftModifier, at(3));
        ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("4 photos"); }));

        QTest::mouseDClick(j.handle, Qt::LeftButton, c.modifiers, at(2));
        ASSERT_TRUE(pumpUntil([&] { return j.viewer()->shownPresentation() == 2; }));
        EXPECT_EQ(j.shown(), j.photos[2]->localIdentifier());
        ASSERT_TRUE(j.single()->assetCollection());
        if (c.photosInDetail) {
            EXPECT_EQ(j.single()->assetCollection()->count(), *c.photosInDetail);
        }
        EXPECT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 2"); }));
    }
}

// An album left showing a single photo comes back showing it; when that photo left the album meanwhile, nothing
// is selected there and the album comes back as the grid.
TEST(DetailJourneyTest, TheSinglePhotoComesBackWithItsAlbumOnlyOverASelection)
{
    const QString elsewhere = titled("Elsewhere");
    ManagedLibrary::instance().addAlbum(elsewhere, {});
    Journey j;
    j.clickCell(1);
    ASSERT_TRUE(pumpUntil([&] { return j.inspected() == QStringLiteral("Journey 1"); }));
    j.key(Qt::Key_Space);
    ASSERT_EQ(j.viewer()->shownPresentation(), 2);

    ASSERT_TRUE(j.harness.showAlbum(elsewhere));
    EXPECT_EQ(j.viewer()->shownPresentation(), 0);
    ASSERT_TRUE(j.harness.showAlbum(j.title));
    EXPECT_EQ(j.viewer()->shownPresentation(), 2) << "it comes back as it was left";
    EXPECT_EQ(j.shown(), j.photos[1]->localIdentifier());

    ASSERT_TRUE(j.harness.showAlbum(elsewhere));
    PhotoLibraryManager::removeAssetsFromAlbum({j.photos[1]}, j.album); // as another program would
    ASSERT_TRUE(pumpUntil([&] { return !albumContents(j.album).contains(j.photos[1]->localIdentifier()); }));
    ASSERT_TRUE(j.harness.showAlbum(j.title));
    pumpEvents();
    EXPECT_EQ(j.viewer()->shownPresentation(), 0);
    EXPECT_TRUE(pumpUntil([&] { return j.grid()->isVisible(); }));
    EXPECT_TRUE(!j.viewer()->selectedAssets() || j.viewer()->selectedAssets()->empty());
}

} // namespace
