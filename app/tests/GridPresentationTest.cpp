// The grid as a user drives it in the main window: rows clicked, right-clicked and double-clicked, keys pressed,
// menu items chosen, albums picked in the sidebar, over the test program's own library.
#include "app/tests/MainWindowHarness.h"

#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridThumbnails.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "viewer/sidebar/MainSidebarStrings.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

namespace {

namespace G = PhotoGridCellGeometry;

QAction* itemOf(const QMenu* menu, const QByteArray& action)
{
    for (QAction* item : menu->actions())
        if (ActionRouter::selector(item) == action)
            return item;
    return nullptr;
}

// A right click as the platform delivers it: the press, then the context-menu event.
void rightClick(QWidget* viewport, const QPoint& at)
{
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

TEST(GridPresentationTest, TheMenuOfARightClickedUnselectedPhotoIsValidatedForThatPhoto)
{
    const AssetList photos{addSizedPhoto(true), addSizedPhoto(), addSizedPhoto()};
    ManagedLibrary::instance().addAlbum(titled("Right-clicked"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Right-clicked"), 3));

    main.clickCell(0); // the favourite
    ASSERT_TRUE(pumpUntil([&] { return main.viewer()->selectedAssets() && main.viewer()->selectedAssets()->size() == 1; }));

    rightClick(main.gridView()->viewport(), main.cell(2).center());
    auto* menu = main.gridView()->findChild<QMenu*>(QStringLiteral("actionMenu"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
    QAction* favorite = itemOf(menu, "toggleFavorite:");
    QAction* remove = itemOf(menu, "removeFromCurrentAlbum:");
    ASSERT_TRUE(favorite && remove);
    EXPECT_EQ(favorite->text(), QStringLiteral("Add To Favorites")) << "validated for the right-clicked photo";
    EXPECT_TRUE(favorite->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    menu->hide();
    ASSERT_TRUE(main.viewer()->selectedAssets());
    ASSERT_EQ(main.viewer()->selectedAssets()->size(), 1u);
    EXPECT_TRUE(main.viewer()->selectedAssets()->front()->isEqual(*photos[2]));
}

TEST(GridPresentationTest, AClickedHeartTurnsTheFavouriteOnAndOffAgain)
{
    const AssetList photos{addSizedPhoto()};
    ManagedLibrary::instance().addAlbum(titled("Hearts"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Hearts"), 1));

    // Where a user sees the heart: the cell's favourite button.
    const auto heart = [&] {
        const QRectF frame = main.grid()->collectionViewLayout()->itemFrame(0);
        const G::Parts parts = G::cellParts(frame.size(), QSize(1200, 800), true, false, false);
        return main.cell(0).topLeft() + parts.favoriteButton.center().toPoint();
    };
    const auto isFavorite = [&] { return current(photos[0])->isFavorite(); };
    // What the cell shows: the filled heart once the library has the change.
    const auto shownFavorite = [&] {
        return main.grid()->itemModel()->index(0).data(AssetCollectionItemModel::FavoriteRole).toBool();
    };
    QWidget* viewport = main.gridView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, heart());
    ASSERT_TRUE(pumpUntil(isFavorite)) << "the click reached the heart";
    ASSERT_TRUE(pumpUntil(shownFavorite)) << "the cell follows the library's change";
    QTest::mouseClick(viewport, Qt::LeftButton, {}, heart());
    EXPECT_TRUE(pumpUntil([&] { return !shownFavorite(); }));
    EXPECT_TRUE(pumpUntil([&] { return !isFavorite(); })) << "the second click takes the favourite away";
}

TEST(GridPresentationTest, AnAlbumKeepsItsScrollPositionAcrossTheSingleViewAndAnotherAlbum)
{
    ManagedLibrary::instance().addAlbum(titled("Long roll"), addSizedPhotos(80));
    ManagedLibrary::instance().addAlbum(titled("Short roll"), addSizedPhotos(2));
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Long roll"), 1));

    main.clickCell(0);
    QTest::keyClick(main.gridView(), Qt::Key_PageDown);
    QTest::keyClick(main.gridView(), Qt::Key_PageDown);
    ASSERT_TRUE(pumpUntil([&] { return main.gridView()->scrollPosition().y() > 0; }));
    const QPointF scrolled = main.gridView()->scrollPosition();

    ASSERT_TRUE(main.choose("switchPresentation:", 2)); // View ▸ as Single Photo
    ASSERT_TRUE(pumpUntil([&] { return !main.gridView()->isVisible(); }));
    ASSERT_TRUE(main.showAlbum(titled("Short roll")));
    ASSERT_TRUE(main.showAlbum(titled("Long roll"))); // it comes back as it was left: a single photo
    ASSERT_TRUE(main.choose("switchPresentation:", 0));      // View ▸ as Grid
    ASSERT_TRUE(pumpUntil([&] { return main.gridView()->isVisible(); }));
    pumpEvents(10);
    EXPECT_EQ(main.gridView()->scrollPosition(), scrolled);
}

TEST(GridPresentationTest, TheSinglePhotoShownIsTheSelectionCommandsActOn)
{
    const AssetList photos = addSizedPhotos(3);
    ManagedLibrary::instance().addAlbum(titled("One by one"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("One by one"), 1));
    main.clickCell(0);
    ASSERT_TRUE(main.choose("switchPresentation:", 2)); // View ▸ as Single Photo
    ASSERT_TRUE(pumpUntil([&] { return main.viewer()->shownPresentation() == 2; }));

    QWidget* focus = main.controller.window()->focusWidget();
    QTest::keyClick(focus ? focus : main.controller.window(), Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] {
        const auto& selected = main.viewer()->selectedAssets();
        return selected && selected->size() == 1 && selected->front()->isEqual(*photos[1]);
    })) << "Next Photo moves the selection to the photo shown";

    focus = main.controller.window()->focusWidget();
    QTest::keyClick(focus ? focus : main.controller.window(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return PHAssetExtension::starRating(*current(photos[1])) == 3; }));
    EXPECT_EQ(PHAssetExtension::starRating(*current(photos[0])), 0) << "the photo no longer shown keeps its rating";
}

TEST(GridPresentationTest, UndoingARemovalFromTheAlbumPutsEachPhotoBackWhereItWas)
{
    const AssetList photos = addSizedPhotos(5);
    ManagedLibrary::instance().addAlbum(titled("Gaps"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Gaps"), 5));

    main.clickCell(1);
    main.clickCell(3, Qt::ControlModifier);
    ASSERT_EQ(main.gridView()->selectedRows(), std::set<int>({1, 3}));
    QTest::keyClick(main.gridView(), Qt::Key_Delete);
    ASSERT_TRUE(pumpUntil([&] { return main.order(photos) == std::vector<int>({0, 2, 4}); }));

    ASSERT_TRUE(pumpUntil([&] { return main.undoManager()->canUndo(); }));
    ASSERT_TRUE(waitForQueuedChanges()); // an undo that comes before the change's completion has run is dropped
    ASSERT_TRUE(main.choose("undo:"));
    EXPECT_TRUE(pumpUntil([&] { return main.order(photos) == std::vector<int>({0, 1, 2, 3, 4}); }));
    ASSERT_TRUE(waitForQueuedChanges());
    ASSERT_TRUE(main.choose("redo:"));
    EXPECT_TRUE(pumpUntil([&] { return main.order(photos) == std::vector<int>({0, 2, 4}); }));
}

TEST(GridPresentationTest, AShownAlbumDeletedElsewhereLeavesItsRowAndKeepsTheViewerContent)
{
    const AssetList photos = addSizedPhotos(3);
    const PHAssetCollectionPtr album = ManagedLibrary::instance().addAlbum(titled("Short-lived"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Short-lived"), 3));

    PhotoLibraryManager::deleteAlbum(album); // as another program would
    ASSERT_TRUE(pumpUntil([&] { return !main.albumRow(titled("Short-lived")).isValid(); }));
    pumpEvents(10);
    EXPECT_EQ(main.order(photos), std::vector<int>({0, 1, 2})) << "the viewer keeps its last content";
    main.clickCell(2);
    ASSERT_TRUE(main.viewer()->selectedAssets());
    EXPECT_TRUE(pumpUntil([&] {
        const auto& selected = main.viewer()->selectedAssets();
        return selected && selected->size() == 1 && selected->front()->isEqual(*photos[2]);
    }));
}

// An album another user shares with this one: it takes no photo attributes and gives no clean titles.
void addSharedAlbum(const QString& title, const AssetList& photos)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    builder.addSharedAlbum(title, false, false, PhotoLibraryManager::localIdentifiers(photos));
    QString error;
    ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
}

// Whether every pixel of the picture is the same: nothing is drawn there over the background.
bool isPlain(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

// A shared album of another user's: its cells draw no heart and no title where an album of the user's own draws
// them, a click where the heart would be changes nothing, and its photos cannot be dragged into another order.
TEST(GridPresentationTest, AnAlbumSharedByAnotherShowsNoHeartsNorTitlesAndKeepsItsOrder)
{
    const AssetList photos{addSizedPhoto(true), addSizedPhoto(), addSizedPhoto()};
    ManagedLibrary::instance().addAlbum(titled("Own"), photos);
    addSharedAlbum(titled("Theirs"), photos);
    MainWindowHarness main;

    // Where a cell of an album that takes attributes has its parts, in the grid.
    const auto part = [&](int row, QRectF G::Parts::*which) {
        const QRectF frame = main.grid()->collectionViewLayout()->itemFrame(row);
        const G::Parts parts = G::cellParts(frame.size(), QSize(1200, 800), true, false, false);
        return (parts.*which).translated(main.cell(row).topLeft()).toAlignedRect();
    };
    const auto seen = [&](const QRect& area) { return main.gridView()->viewport()->grab(area).toImage(); };
    struct Looks {
        QImage heart, noHeart, title;
    };
    const auto look = [&](const QString& album) {
        EXPECT_TRUE(main.showAlbumInGrid(album, 3));
        // The thumbnails have settled (these photos have no originals: each shows the placeholder).
        EXPECT_TRUE(pumpUntil([&] {
            for (const PHAssetPtr& photo : photos)
                if (!main.gridView()->thumbnails()->thumbnail(photo->localIdentifier()).failed)
                    return false;
            return true;
        }));
        pumpEvents();
        // The title of a photo that is no favourite: a heart, where one is drawn, reaches into the title's place.
        return Looks {seen(part(0, &G::Parts::favoriteButton)), seen(part(1, &G::Parts::favoriteButton)),
                      seen(part(1, &G::Parts::title))};
    };
    const Looks own = look(titled("Own"));
    const Looks theirs = look(titled("Theirs"));
    EXPECT_FALSE(isPlain(own.title)) << "a cell of an own album shows its title";
    EXPECT_TRUE(isPlain(theirs.title)) << "no title in another's shared album";
    EXPECT_EQ(own.noHeart, theirs.noHeart) << "a photo that is no favourite looks the same in both";
    EXPECT_NE(own.heart, theirs.heart) << "the favourite's heart is drawn only in the own album";

    // A click where the heart would be leaves the favourite as it is.
    QTest::mouseClick(main.gridView()->viewport(), Qt::LeftButton, {}, part(0, &G::Parts::favoriteButton).center());
    pumpEvents(5);
    ASSERT_TRUE(waitForQueuedChanges());
    pumpEvents();
    EXPECT_TRUE(current(photos[0])->isFavorite());

    // Dragged before the third photo: refused here, taken in the own album.
    const auto beforeThird = [&] { return main.cell(2).topLeft() + QPoint(10, 40); };
    EXPECT_FALSE(main.dragCellWithinGrid(0, beforeThird()));
    pumpEvents(5);
    ASSERT_TRUE(waitForQueuedChanges());
    pumpEvents();
    EXPECT_EQ(main.order(photos), std::vector<int>({0, 1, 2}));
    ASSERT_TRUE(main.showAlbumInGrid(titled("Own"), 3));
    EXPECT_TRUE(main.dragCellWithinGrid(0, beforeThird()));
    EXPECT_TRUE(pumpUntil([&] { return main.order(photos) == std::vector<int>({1, 0, 2}); }));
}

// Library and Recents open at their end, where the newest photos are.
TEST(GridPresentationTest, LibraryAndRecentsOpenAtTheNewestPhotos)
{
    addSizedPhotos(80); // more than the window shows, whatever the other tests added
    for (const QString& title : {MainSidebarStrings::libraryTitle(), MainSidebarStrings::recentsTitle()}) {
        SCOPED_TRACE(title.toStdString());
        MainWindowHarness main; // a start of its own: no position remembered
        ASSERT_TRUE(main.showAlbum(title));
        const QScrollBar* bar = main.gridView()->verticalScrollBar();
        EXPECT_TRUE(pumpUntil([&] { return main.gridView()->isVisible() && bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    }
}

TEST(GridPresentationTest, TheGridKeepsItsScrollPositionAcrossTheList)
{
    ManagedLibrary::instance().addAlbum(titled("Long list"), addSizedPhotos(80));
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Long list"), 1));
    main.clickCell(0);
    QTest::keyClick(main.gridView(), Qt::Key_PageDown);
    QTest::keyClick(main.gridView(), Qt::Key_PageDown);
    ASSERT_TRUE(pumpUntil([&] { return main.gridView()->scrollPosition().y() > 0; }));
    const QPointF scrolled = main.gridView()->scrollPosition();

    ASSERT_TRUE(main.choose("switchPresentation:", 1)); // View ▸ as List
    ASSERT_TRUE(pumpUntil([&] { return !main.gridView()->isVisible(); }));
    ASSERT_TRUE(main.choose("switchPresentation:", 0)); // View ▸ as Grid
    ASSERT_TRUE(pumpUntil([&] { return main.gridView()->isVisible(); }));
    pumpEvents(10);
    EXPECT_EQ(main.gridView()->scrollPosition(), scrolled);
}

} // namespace
