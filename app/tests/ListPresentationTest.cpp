// The list as a user reaches it: the main window with its menus over a library of its own, View ▸ as List, rows
// chosen with the mouse, a reorder dropped above a row, Edit ▸ Undo, and a right-clicked row's menu command.
#include "app/MainMenu.h"
#include "app/MainWindowController.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/list/PhotoListTableView.h"
#include "itemviews/list/PhotoListViewController.h"
#include "library/CollectionAssetCollection.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "platform/testing/EventPump.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/sidebar/MainSidebarOutlineView.h"
#include "viewer/sidebar/MainSidebarViewController.h"
#include "ui/window/MainWindow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using Model = AssetCollectionItemModel;

QAction* menuItem(QMenuBar* bar, const QByteArray& action, qint64 tag = 0)
{
    for (QAction* item : MainMenu::allItems(bar))
        if (ActionRouter::selector(item) == action && ActionRouter::tag(item) == tag)
            return item;
    return nullptr;
}

// Chooses a menu item as a user does: the menu is validated as it opens, then the item fires.
bool choose(QAction* item)
{
    if (!item || !ActionRouter::shared().validate(item))
        return false;
    item->trigger();
    pumpEvents();
    return true;
}

TEST(ListPresentationTest, ShownFromTheViewMenuReorderedUndoneAndRightClicked)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const AssetList photos = managed.addPhotos(4);
    const PHAssetCollectionPtr album = managed.addAlbum(QStringLiteral("Journey"), photos);
    QThreadPool::globalInstance()->waitForDone();

    MainWindowController controller;
    QMenuBar* bar = MainMenu::build();
    controller.window()->setMenuBar(bar);
    ActionRouter::shared().attachMenuBar(bar);
    ActionRouter::shared().setFallbackWindow(controller.window());
    controller.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    MainViewerViewController* viewer = controller.viewerViewController();
    // The album chosen in the sidebar, as a user does (the sidebar's own choice would otherwise follow it).
    MainSidebarOutlineView* outline = controller.sidebarViewController()->outlineView();
    QModelIndex albumRow;
    ASSERT_TRUE(pumpUntil([&] {
        const QModelIndexList found = outline->model()->match(outline->model()->index(0, 0), Qt::DisplayRole,
                                                               QStringLiteral("Journey"), 1,
                                                               Qt::MatchExactly | Qt::MatchRecursive);
        albumRow = found.isEmpty() ? QModelIndex() : found.first();
        return albumRow.isValid();
    }));
    outline->scrollTo(albumRow);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(albumRow).center());
    ASSERT_TRUE(pumpUntil([&] {
        const auto* shown = dynamic_cast<const CollectionAssetCollection*>(viewer->assetCollection().get());
        return shown && shown->collection() && shown->collection()->isEqual(*album);
    }));

    auto* list = qobject_cast<PhotoListViewController*>(viewer->photoListViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(choose(menuItem(bar, "switchPresentation:", 1))); // View ▸ as List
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
    ASSERT_TRUE(pumpUntil([&] { return controller.window()->undoManager()->canUndo(); }));
    pumpEvents(10); // the change has completed, so the undo is not dropped
    ASSERT_TRUE(choose(menuItem(bar, "undo:")));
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
    ActionRouter::shared().setFallbackWindow(nullptr);
}

} // namespace
