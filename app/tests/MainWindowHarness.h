#pragma once
// The main window as a user meets it: its menu bar routed through the action router, the sidebar loaded over the
// test program's own library, and the helpers a user's hands stand for (clicking a sidebar row, choosing a menu
// item, clicking a grid cell). The window is shown offscreen; every step waits on what the user would see.
#include "app/MainMenu.h"
#include "app/MainWindowController.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "library/CollectionAssetCollection.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/sidebar/MainSidebarModel.h"
#include "viewer/sidebar/MainSidebarOutlineView.h"
#include "viewer/sidebar/MainSidebarViewController.h"

#include <QDrag>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

// Counts the tests started, so that a test run again (--gtest_repeat) names its albums anew.
class TestRunCounter : public ::testing::EmptyTestEventListener {
public:
    static int& runs()
    {
        static int count = 0;
        return count;
    }
    void OnTestStart(const ::testing::TestInfo&) override { ++runs(); }
};
inline const bool kCountingTestRuns = (::testing::UnitTest::GetInstance()->listeners().Append(new TestRunCounter), true);

// An album title of this test run: the library outlives a run, and the sidebar finds albums by title.
inline QString titled(const char* title)
{
    return QStringLiteral("%1 #%2").arg(QString::fromUtf8(title)).arg(TestRunCounter::runs());
}

// A photo of the test program's library with the size of a camera's picture (so that cells show their badges).
inline PHAssetPtr addSizedPhoto(bool favorite = false, const QStringList& keywords = {})
{
    PHAssetRecord record;
    record.title = QStringLiteral("Sized photo");
    record.pixelWidth = 1200;
    record.pixelHeight = 800;
    record.favorite = favorite;
    return ManagedLibrary::instance().addPhoto(record, keywords);
}

inline AssetList addSizedPhotos(int count)
{
    AssetList photos;
    for (int i = 0; i < count; ++i)
        photos.push_back(addSizedPhoto());
    return photos;
}

struct MainWindowHarness {
    MainWindowController controller;
    QMenuBar* bar = MainMenu::build();

    MainWindowHarness()
    {
        QThreadPool::globalInstance()->waitForDone();
        controller.window()->setMenuBar(bar);
        ActionRouter::shared().attachMenuBar(bar);
        ActionRouter::shared().setFallbackWindow(controller.window());
        controller.window()->resize(1100, 760);
        controller.showWindow(nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
        EXPECT_TRUE(pumpUntil([this] { return sidebar()->topLevelItems().has_value(); }));
    }
    ~MainWindowHarness() { ActionRouter::shared().setFallbackWindow(nullptr); }

    MainViewerViewController* viewer() const { return controller.viewerViewController(); }
    MainSidebarViewController* sidebar() const { return controller.sidebarViewController(); }
    UndoManager* undoManager() { return controller.window()->undoManager(); }

    QAction* menuItem(const QByteArray& action, qint64 tag = 0) const
    {
        for (QAction* item : MainMenu::allItems(bar))
            if (ActionRouter::selector(item) == action && ActionRouter::tag(item) == tag)
                return item;
        return nullptr;
    }

    // Chooses a menu item as a user does: the menu is validated as it opens, then the item fires.
    bool choose(const QByteArray& action, qint64 tag = 0)
    {
        QAction* item = menuItem(action, tag);
        if (!item || !ActionRouter::shared().validate(item))
            return false;
        item->trigger();
        pumpEvents();
        return true;
    }

    // The sidebar row of an album under My Albums, found by its title.
    QModelIndex albumRow(const QString& title) const
    {
        MainSidebarModel* model = sidebar()->model();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex top = model->index(group, 0);
            for (int row = 0; row < model->rowCount(top); ++row)
                if (model->index(row, 0, top).data().toString() == title)
                    return model->index(row, 0, top);
        }
        return {};
    }

    // Clicks the album's row in the sidebar and waits until the viewer shows it.
    bool showAlbum(const QString& title)
    {
        if (!pumpUntil([&] { return albumRow(title).isValid(); }))
            return false;
        MainSidebarOutlineView* outline = sidebar()->outlineView();
        const QModelIndex row = albumRow(title);
        outline->expand(row.parent());
        outline->scrollTo(row);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(row).center());
        return pumpUntil([&] {
            const AssetCollectionPtr shown = viewer()->assetCollection();
            const PHAssetCollectionPtr album = albumOf(shown.get());
            return album && album->localizedTitle() == title;
        });
    }

    // Shows the album and waits until the grid is on screen with a cell for each of its `count` photos.
    bool showAlbumInGrid(const QString& title, int count)
    {
        return showAlbum(title)
            && pumpUntil([&] { return gridView()->isVisible() && (count == 0 || cell(count - 1).isValid()); });
    }

    PhotoGridViewController* grid() const
    {
        return qobject_cast<PhotoGridViewController*>(viewer()->photoGridViewController());
    }
    PhotoGridCollectionView* gridView() const { return grid()->collectionView(); }
    QRect cell(int row) const { return gridView()->visualRect(grid()->itemModel()->index(row)); }
    void clickCell(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(gridView()->viewport(), Qt::LeftButton, modifiers, cell(row).center());
        pumpEvents();
    }

    // Drags the photo of the cell (with the others selected) as a user does, pressing it and moving the pointer,
    // and drops it at `to` in the grid (viewport coordinates). The offscreen platform ends a drag at once, so the
    // drop arrives while the grid has announced its drag, as it would inside the platform's drag loop. Tells
    // whether the grid took the drop.
    bool dragCellWithinGrid(int row, const QPoint& to)
    {
        QWidget* viewport = gridView()->viewport();
        bool accepted = false;
        const QMetaObject::Connection started =
            QObject::connect(gridView(), &PhotoGridCollectionView::dragStarted, viewport, [&] {
                QDrag* drag = nullptr;
                for (QDrag* made : gridView()->findChildren<QDrag*>())
                    if (made->mimeData())
                        drag = made;
                if (!drag)
                    return;
                const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
                QDragEnterEvent enter(to, actions, drag->mimeData(), Qt::LeftButton, {});
                QApplication::sendEvent(viewport, &enter);
                QDragMoveEvent move(to, actions, drag->mimeData(), Qt::LeftButton, {});
                QApplication::sendEvent(viewport, &move);
                if (!move.isAccepted()) {
                    QDragLeaveEvent leave;
                    QApplication::sendEvent(viewport, &leave);
                    return;
                }
                QDropEvent drop(to, actions, drag->mimeData(), Qt::LeftButton, {});
                drop.setDropAction(move.dropAction());
                QApplication::sendEvent(viewport, &drop);
                accepted = drop.isAccepted();
            });
        const QPoint from = cell(row).topLeft() + QPoint(cell(row).width() / 2, cell(row).height() / 3);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        const int distance = QApplication::startDragDistance() + 4;
        for (int step = 1; step <= 3; ++step) {
            const QPoint at = from + QPoint(distance * step, distance * step) / 3;
            QMouseEvent moved(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &moved);
        }
        QObject::disconnect(started);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from);
        return accepted;
    }

    // The photos' positions in the shown collection, by their place in `photos`.
    std::vector<int> order(const AssetList& photos) const
    {
        std::vector<int> rows;
        for (const PHAssetPtr& photo : viewer()->assetCollection()->assets())
            for (size_t i = 0; i < photos.size(); ++i)
                if (photo->isEqual(*photos[i]))
                    rows.push_back(int(i));
        return rows;
    }
};
