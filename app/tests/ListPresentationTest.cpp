// The list as a user reaches it: the main window with its menus over a library of its own, View ▸ as List, rows
// chosen with the mouse, a reorder dropped above a row, Edit ▸ Undo, and a right-clicked row's menu command.
#include "app/tests/MainWindowHarness.h"
#include "library/tests/OperationSupport.h"
#include "itemviews/list/PhotoListTableView.h"
#include "itemviews/list/PhotoListViewController.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

namespace {

using Model = AssetCollectionItemModel;

// The album is picked in the sidebar, as a user does: shown behind the sidebar's back, it would be replaced when
// the sidebar's own selection arrives, and the list would then show a collection that cannot be reordered.
TEST(ListPresentationTest, ShownFromTheViewMenuReorderedUndoneAndRightClicked)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const AssetList photos = managed.addPhotos(4);
    managed.addAlbum(titled("Journey"), photos);
    MainWindowHarness main;
    MainViewerViewController* viewer = main.viewer();
    ASSERT_TRUE(main.showAlbum(titled("Journey")));

    auto* list = qobject_cast<PhotoListViewController*>(viewer->photoListViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(main.choose("switchPresentation:", 1)); // View ▸ as List
    ASSERT_TRUE(pumpUntil([&] { return list->view()->isVisible(); }));
    PhotoListTableView* table = list->tableView();
    QWidget* viewport = table->viewport();
    table->setFocus();
    auto cell = [&](int row) { return table->visualRect(list->itemModel()->index(row, Model::TitleColumn)); };
    auto order = [&] {
        std::vector<int> rows;
        for (const PHAssetPtr& photo : list->assetCollection()->assets())
            for (size_t i = 0; i < photos.size(); ++i)
                if (photo->isEqual(*photos[i]))
                    rows.push_back(int(i));
        return rows;
    };
    ASSERT_EQ(order(), std::vector<int>({0, 1, 2, 3}));

    // Rows 0 and 2 chosen with the mouse; the viewer (and with it the inspector) has them.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(0).center());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, cell(2).center());
    ASSERT_TRUE(viewer->selectedAssets());
    EXPECT_EQ(viewer->selectedAssets()->size(), 2u);

    // Dragged and dropped above row 3: b, a, c, d with rows 1 and 2 selected.
    table->setDraggedRowsForTesting({0, 2});
    std::unique_ptr<QMimeData> data(list->itemModel()->mimeData({list->itemModel()->index(0, 0), list->itemModel()->index(2, 0)}));
    const QPoint above3 = cell(3).topLeft() + QPoint(10, 2);
    QDragEnterEvent enter(above3, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(above3, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent dropped(above3, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &dropped);
    table->setDraggedRowsForTesting({});
    ASSERT_TRUE(dropped.isAccepted());
    ASSERT_TRUE(pumpUntil([&] { return order() == std::vector<int>({1, 0, 2, 3}); }));
    ASSERT_TRUE(pumpUntil([&] { return table->selectedRows() == std::set<int>({1, 2}); }));

    // Edit ▸ Undo puts the album back.
    ASSERT_TRUE(pumpUntil([&] { return main.undoManager()->canUndo(); }));
    ASSERT_TRUE(waitForQueuedChanges()); // an undo that comes before the change's completion has run is dropped
    ASSERT_TRUE(main.choose("undo:"));
    ASSERT_TRUE(pumpUntil([&] { return order() == std::vector<int>({0, 1, 2, 3}); }));

    // A right click on an unselected row, then "Add To Favorites": that photo only.
    table->setFocus();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(0).center());
    const QPoint at = cell(3).center();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &rightClick);
    auto* menu = table->findChild<QMenu*>(QStringLiteral("PhotoListActionMenu"));
    ASSERT_TRUE(menu);
    QAction* favorite = nullptr;
    for (QAction* item : menu->actions())
        if (ActionRouter::selector(item) == "toggleFavorite:")
            favorite = item;
    ASSERT_TRUE(favorite);
    ASSERT_TRUE(ActionRouter::shared().validate(favorite, table));
    menu->hide();
    favorite->trigger();
    ASSERT_TRUE(pumpUntil([&] { return list->itemModel()->index(3, 0).data(Model::FavoriteRole).toBool(); }));
    pumpEvents();
    EXPECT_FALSE(list->itemModel()->index(0, 0).data(Model::FavoriteRole).toBool());
    EXPECT_EQ(table->selectedRows(), std::set<int>({0}));
}

} // namespace
