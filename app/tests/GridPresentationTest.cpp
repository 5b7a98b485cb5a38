// The grid as a user drives it in the main window: rows clicked, right-clicked and double-clicked, keys pressed,
// menu items chosen, albums picked in the sidebar, over the test program's own library.
#include "app/tests/MainWindowHarness.h"

#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"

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

} // namespace
