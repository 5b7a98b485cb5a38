#include "viewer/sidebar/tests/SidebarTestSupport.h"

#include "viewer/sidebar/MainSidebarKeyPhotos.h"
#include "viewer/sidebar/MainSidebarRowDelegate.h"

#include "library/AssetPasteboard.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>

namespace {

class MainSidebarKeyPhotoTest : public ::testing::Test {
protected:
    void SetUp() override { forgetSidebarState(); }
};

TEST_F(MainSidebarKeyPhotoTest, AlbumRowsShowTheirKeyPhotoAndEmptyAlbumsTheDefaultSymbol)
{
    const QString folderTitle = uniqueName("Key photo folder");
    TreeBuilder tree;
    const QString folder = tree.folder(folderTitle);
    tree.album("With photos", folder, PhotoLibraryManager::localIdentifiers(libraryPhotos(2)));
    tree.album("Empty", folder);
    tree.commit();
    SidebarHarness sidebar;
    sidebar.outline()->expand(sidebar.find({"My Albums", folderTitle}));
    MainSidebarKeyPhotos* keyPhotos = sidebar.controller->keyPhotos();
    ASSERT_TRUE(keyPhotos);
    const QSize size(MainSidebarRowDelegate::kIconSize, MainSidebarRowDelegate::kIconSize);
    const QModelIndex withPhotos = sidebar.find({"My Albums", folderTitle, "With photos"});
    const QModelIndex empty = sidebar.find({"My Albums", folderTitle, "Empty"});
    // Key photos are loaded for rows in sight only.
    sidebar.outline()->scrollTo(empty);
    pumpEvents();
    ASSERT_TRUE(pumpUntil([&] { return !keyPhotos->keyPhoto(withPhotos, size).isNull(); }, 10000));
    const QPixmap shown = keyPhotos->keyPhoto(withPhotos, size);
    EXPECT_EQ(shown.width(), shown.height()); // a centred square
    // No key photo: nothing to show, nothing loading; the row keeps the default album symbol.
    EXPECT_TRUE(pumpUntil([&] {
        return keyPhotos->keyPhoto(empty, size).isNull() && !keyPhotos->isLoading(empty.data(MainSidebarModel::CollectionIdentifierRole).toString());
    }));
    pumpEvents();
    EXPECT_TRUE(keyPhotos->keyPhoto(empty, size).isNull());
}

// Photos dragged onto the row of an empty album: the row trades the default symbol for the album's new key photo.
TEST_F(MainSidebarKeyPhotoTest, AnEmptyAlbumShowsItsKeyPhotoOncePhotosAreDroppedOnIt)
{
    const QString folderTitle = uniqueName("Dropped key photo folder");
    TreeBuilder tree;
    const QString folder = tree.folder(folderTitle);
    tree.album("Filled by a drop", folder);
    tree.commit();
    SidebarHarness sidebar;
    sidebar.outline()->expand(sidebar.find({"My Albums", folderTitle}));
    MainSidebarKeyPhotos* keyPhotos = sidebar.controller->keyPhotos();
    const QSize size(MainSidebarRowDelegate::kIconSize, MainSidebarRowDelegate::kIconSize);
    const auto row = [&] { return sidebar.find({"My Albums", folderTitle, "Filled by a drop"}); };
    sidebar.outline()->scrollTo(row());
    const QString identifier = row().data(MainSidebarModel::CollectionIdentifierRole).toString();
    // The row is drawn and its album looked at before the drop: it has no key photo, and that is what is known.
    // Its key photo is looked up off the main thread; the answer is waited for.
    sidebar.outline()->viewport()->repaint();
    ASSERT_TRUE(pumpUntil([&] { return !keyPhotos->isLoading(identifier); }, 20000));
    ASSERT_TRUE(keyPhotos->keyPhoto(row(), size).isNull());

    QMimeData photos;
    AssetPasteboard::write(libraryPhotos(2), photos);
    const QPoint on = sidebar.outline()->visualRect(row()).center();
    QWidget* viewport = sidebar.outline()->viewport();
    QDragEnterEvent enter(on, Qt::CopyAction, &photos, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(on, Qt::CopyAction, &photos, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(on, Qt::CopyAction, &photos, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(drop.isAccepted());
    EXPECT_TRUE(pumpUntil([&] {
        viewport->update(); // the row is painted, as a window on screen is
        return !keyPhotos->keyPhoto(row(), size).isNull();
    }, 20000));
}

} // namespace
