/*
 * Runs the grid's controller on screen against a managed library and sends it the events a user
 * would cause: clicks, keys, wheel turns and drops. Grid sets up an album, its collection and a
 * controller whose hooks write down their calls, and the tests compare the collection, the item
 * model, the view and those records. Selection moves between collection and view at once, while
 * library edits, published selections and thumbnails arrive later, so the tests wait for them with
 * pumpUntil. The library is shared by the tests, and each Grid adds its own album to it.
 */
#include "itemviews/grid/PhotoGridViewController.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridThumbnails.h"

#include "library/AssetPasteboard.h"
#include "library/CollectionAssetCollection.h"
#include "library/tests/ManagedLibrary.h"
#include "library/tests/OperationSupport.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/testing/EventPump.h"
#include "ui/base/MorvaneDefaults.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using Model = AssetCollectionItemModel;
namespace G = PhotoGridCellGeometry;

// Numbers the albums so that their names stay distinct in the one library the tests share.
int albumCounter = 0;

// A grid on screen showing an album of its own photos, with the viewer's side recorded.
struct Grid {
    ManagedLibrary& managed = ManagedLibrary::instance();
    // In the order they were added, which is the album's order at first. Indexes into this list
    // keep their meaning when the album is reordered, whereas grid rows do not.
    AssetList photos;
    PHAssetCollectionPtr album;
    std::shared_ptr<CollectionAssetCollection> collection;
    // The controller is given this object's address, so it is declared first and outlives the
    // controller.
    UndoManager undo;
    PhotoGridViewController controller;
    // The hooks capture this and append here, so a Grid must not be copied or moved once it is
    // built.
    std::vector<AssetList> published;
    std::vector<QString> calls;

    // The extra titled photos follow the count others, so with count 4 the first of them is row 4.
    explicit Grid(int count, double zoom = 0.25, const QStringList& titles = {})
    {
        photos = managed.addPhotos(count);
        for (const QString& title : titles)
            photos.push_back(managed.addTitledPhoto(title));
        album = managed.addAlbum(QStringLiteral("Grid album %1").arg(++albumCounter), photos);
        collection = std::make_shared<CollectionAssetCollection>(album, CollectionFilterOptions{});
        QThreadPool::globalInstance()->waitForDone(); // the collection is registered with the library
        controller.setUndoManagerForTesting(&undo);
        PhotoGridViewController::Hooks hooks;
        hooks.publishSelectedAssets = [this](const AssetList& assets) { published.push_back(assets); };
        hooks.showSingle = [this](int index) { calls.push_back(QStringLiteral("showSingle %1").arg(index)); };
        hooks.removeAssets = [this] { calls.push_back(QStringLiteral("removeAssets")); };
        hooks.deletePhotos = [this] { calls.push_back(QStringLiteral("deletePhotos")); };
        hooks.doubleClickPhoto = [this](std::optional<int> index) {
            calls.push_back(QStringLiteral("doubleClickPhoto %1").arg(index ? QString::number(*index) : QStringLiteral("none")));
        };
        controller.setHooks(hooks);
        QWidget* view = controller.view();
        view->resize(800, 600);
        controller.headerDidChangeZoom(zoom);
        controller.setAssetCollection(collection);
        view->show();
        // ASSERT macros return from the function and cannot be used in a constructor, so a window
        // that does not appear is reported here and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        pumpEvents();
    }

    PhotoGridCollectionView* grid() { return controller.collectionView(); }
    QWidget* viewport() { return grid()->viewport(); }
    QRect cell(int row) { return grid()->visualRect(controller.itemModel()->index(row)); }
    QPoint picture(int row) { return cell(row).topLeft() + QPoint(cell(row).width() / 2, 40); }
    // The parts are relative to the cell's own corner, so a click needs cell(row).topLeft() added.
    G::Parts parts(int row)
    {
        const QModelIndex index = controller.itemModel()->index(row);
        return G::cellParts(cell(row).size(), index.data(Model::PixelSizeRole).toSize(), true, false, false);
    }
    // No selection at all and an empty selection both come back as an empty set.
    std::set<int> collectionSelection() const
    {
        const auto selection = collection->selectionIndexes();
        return selection ? selection->toStdSet() : std::set<int>();
    }
    int rowOf(const PHAssetPtr& photo) const { return collection->index(*photo).value_or(-1); }
    // Read from the collection, not the model, and compared by title, so a test that checks the
    // order needs photos with distinct titles.
    QStringList order() const
    {
        QStringList titles;
        for (const PHAssetPtr& photo : collection->assets())
            titles.append(photo->title().value_or(QString()));
        return titles;
    }
    QStringList titles(std::initializer_list<int> indexes) const
    {
        QStringList list;
        for (int i : indexes)
            list.append(photos[size_t(i)]->title().value_or(QString()));
        return list;
    }
};

TEST(PhotoGridViewControllerTest, SelectionTravelsBothWaysWithoutPingPong)
{
    Grid g(8);
    // Counts each change of the collection's selection. If the grid sent a selection it had just
    // received back as a new change, the count after the first step would be 2 instead of 1.
    QSignalSpy collectionChanges(g.collection.get(), &AssetCollection::selectionIndexesChanged);

    g.collection->setSelectionIndexes(IndexSet{1, 3});
    EXPECT_EQ(g.grid()->selectedRows(), std::set<int>({1, 3}));
    // The grid's rows can be checked directly above, but publishing may come later, so the test
    // has to run events until two photos are reported.
    ASSERT_TRUE(pumpUntil([&] { return !g.published.empty() && g.published.back().size() == 2u; }));
    EXPECT_EQ(g.published.back().size(), 2u);
    EXPECT_EQ(collectionChanges.count(), 1);

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.picture(2));
    EXPECT_EQ(g.collectionSelection(), std::set<int>({2}));
    EXPECT_EQ(collectionChanges.count(), 2);
    ASSERT_TRUE(pumpUntil([&] { return g.published.back().size() == 1u; }));

    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ControlModifier, g.picture(4));
    EXPECT_EQ(g.collectionSelection(), std::set<int>({2, 4}));

    QTest::keyClick(g.grid(), Qt::Key_Right);
    EXPECT_EQ(g.collectionSelection(), std::set<int>({5}));

    // A click on empty space below the photos clears the selection.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(400, 590));
    EXPECT_EQ(g.collectionSelection(), std::set<int>());
    ASSERT_TRUE(pumpUntil([&] { return g.published.back().empty(); }));
}

// Extending the selection from the clicked photo takes the photos between in reading order, across row ends; a band
// dragged from empty space takes the photos it covers.
TEST(PhotoGridViewControllerTest, ShiftExtendsInReadingOrderAndABandSelectsWhatItCovers)
{
    Grid g(14);
    const int columns = g.grid()->gridLayout()->columnCount();
    // With this condition and the next there are three to six columns, and 2 * columns is the
    // first photo of the third row.
    ASSERT_GE(columns, 3);
    ASSERT_LT(2 * columns, 14); // a third row begins
    auto range = [](int first, int last) {
        std::set<int> rows;
        for (int row = first; row <= last; ++row)
            rows.insert(row);
        return rows;
    };

    // Anchor in the first row's second column, shift-click the second row's first photo.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.picture(1));
    // Photo number columns is the first of the second row. With five columns the result is 1 to 5;
    // the rectangle between the two cells would have given 0, 1, 5 and 6.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, g.picture(columns));
    EXPECT_EQ(g.collectionSelection(), range(1, columns));
    // Another shift-click moves the end, from the same anchor, also backwards.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, g.picture(2 * columns));
    EXPECT_EQ(g.collectionSelection(), range(1, 2 * columns));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, g.picture(0));
    EXPECT_EQ(g.collectionSelection(), range(0, 1));

    // Shift+Down from a clicked photo reaches the one below, with every photo between.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.picture(1));
    QTest::keyClick(g.grid(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.collectionSelection(), range(1, 1 + columns));

    // A band from the empty space after the last photo up to the second photo covers columns 1 and on of every row,
    // not the first column.
    const QRect last = g.cell(13);
    const QPoint empty(g.viewport()->width() - 4, last.bottom() + 20);
    // The press has to land on no photo, since on one it would begin a click or a drag of that
    // photo instead of a band.
    ASSERT_FALSE(g.grid()->indexAt(empty).isValid());
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, empty);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = empty + (g.picture(1) - empty) * step / 4;
        // The event carries the left button as held, which makes the move part of the drag. Each
        // step covers a quarter of the way, so the band grows as it would under a real pointer.
        QMouseEvent move(QEvent::MouseMove, at, g.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(g.viewport(), &move);
    }
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, g.picture(1));
    const std::set<int> banded = g.collectionSelection();
    // These photos exist for each column count allowed above: with six columns 1 + 2 * 6 is 13,
    // the last photo.
    EXPECT_TRUE(banded.count(1) && banded.count(1 + columns) && banded.count(1 + 2 * columns));
    EXPECT_FALSE(banded.count(0) || banded.count(columns) || banded.count(2 * columns));
}

TEST(PhotoGridViewControllerTest, LibraryChangesUpdateTheGridInPlaceAndKeepTheSelection)
{
    Grid g(6);
    // A reset would make the view forget its rows, selection included. The count must stay 0, so
    // changes have to reach the view as inserted and removed rows.
    QSignalSpy resets(g.controller.itemModel(), &Model::modelReset);
    g.collection->setSelectedAssets({g.photos[1], g.photos[2]});
    const PHAssetPtr added = g.managed.addTitledPhoto(QStringLiteral("Added in front"));
    PHError error;
    // The new photo goes in at 0, so the selected photos move from rows 1 and 2 to 2 and 3.
    ASSERT_TRUE(g.managed.library()->performChangesAndWait(
        [&] { PHAssetCollectionChangeRequest::changeRequest(*g.album)->insertAssets({added}, {0}); }, &error));
    ASSERT_TRUE(pumpUntil([&] { return g.controller.itemModel()->rowCount() == 7; }));
    pumpEvents();
    EXPECT_EQ(g.collectionSelection(), std::set<int>({2, 3}));
    EXPECT_EQ(g.grid()->selectedRows(), std::set<int>({2, 3}));

    // photos[0] now sits in row 1, in front of the selected photos, so removing it moves them back
    // to rows 1 and 2.
    ASSERT_TRUE(g.managed.library()->performChangesAndWait(
        [&] { PHAssetCollectionChangeRequest::changeRequest(*g.album)->removeAssets({g.photos[0]}); }, &error));
    ASSERT_TRUE(pumpUntil([&] { return g.controller.itemModel()->rowCount() == 6; }));
    pumpEvents();
    EXPECT_EQ(g.grid()->selectedRows(), std::set<int>({1, 2}));
    EXPECT_EQ(g.collectionSelection(), std::set<int>({1, 2}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(g.controller.itemModel()->index(0).data(Model::TitleRole).toString(), QStringLiteral("Added in front"));
}

TEST(PhotoGridViewControllerTest, FavoriteButtonAndRatingStarsAreUndoableEdits)
{
    Grid g(3);
    Model* model = g.controller.itemModel();
    const G::Parts parts = g.parts(0);
    ASSERT_TRUE(parts.badges.showFavorite);
    ASSERT_TRUE(parts.badges.showRating);

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(0).topLeft() + parts.favoriteButton.center().toPoint());
    ASSERT_TRUE(pumpUntil([&] { return model->index(0).data(Model::FavoriteRole).toBool(); }));
    EXPECT_EQ(g.undo.undoActionName(), QStringLiteral("Set Favorite"));
    EXPECT_EQ(g.collectionSelection(), std::set<int>()); // a button click selects nothing

    // Two and a half star widths from the left edge is the middle of the third star, as the first
    // covers 0 to 1 and the third 2 to 3.
    const QPoint thirdStar = g.cell(0).topLeft()
        + QPointF(parts.ratingIndicator.left() + 2.5 * G::kStarSide, parts.ratingIndicator.center().y()).toPoint();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, thirdStar);
    ASSERT_TRUE(pumpUntil([&] { return model->index(0).data(Model::StarRatingRole).toInt() == 3; }));
    EXPECT_EQ(g.undo.undoActionName(), QStringLiteral("Set Star Rating"));
    // The star of the rating the photo has takes it away again.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, thirdStar);
    ASSERT_TRUE(pumpUntil([&] { return model->index(0).data(Model::StarRatingRole).toInt() == 0; }));

    // The undo steps run back through rating removed, rating set and favorite set, so the rating
    // goes from 0 to 3 to 0 and then the favorite goes. Each is waited for before the next, as the
    // library applies it later.
    g.undo.undo();
    ASSERT_TRUE(pumpUntil([&] { return model->index(0).data(Model::StarRatingRole).toInt() == 3; }));
    g.undo.undo();
    ASSERT_TRUE(pumpUntil([&] { return model->index(0).data(Model::StarRatingRole).toInt() == 0; }));
    g.undo.undo();
    ASSERT_TRUE(pumpUntil([&] { return !model->index(0).data(Model::FavoriteRole).toBool(); }));
}

// Where a user clicks a regular album's heart, a shared album's cell shows none and the click changes nothing.
TEST(PhotoGridViewControllerTest, SharedAlbumHidesTheFavoriteButton)
{
    Grid g(2);
    // Taken while the regular album is shown, then compared after the switch, so the click is
    // known to land where the heart would be.
    const QPoint heart = g.cell(0).topLeft() + g.parts(0).favoriteButton.center().toPoint();
    ASSERT_TRUE(g.parts(0).badges.showFavorite) << "a regular album's cell has its heart";
    PHLibraryBuilder builder(g.managed.library());
    const QString id = builder.addSharedAlbum(QStringLiteral("Shared %1").arg(++albumCounter), false, false,
                                              PhotoLibraryManager::localIdentifiers(g.photos));
    QString error;
    ASSERT_TRUE(builder.commit(&error)) << error.toStdString();
    const auto shared = PHAssetCollection::fetchAssetCollections({id}, PhotoLibraryManager::makeFetchOptions()).firstObject();
    g.controller.setAssetCollection(std::make_shared<CollectionAssetCollection>(shared, CollectionFilterOptions{}));
    pumpEvents();
    ASSERT_EQ(g.cell(0).topLeft() + g.parts(0).favoriteButton.center().toPoint(), heart);

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, heart);
    // A click without effect gives nothing to wait for. The test runs a few rounds of events and
    // then waits on the task list, so that an edit started by mistake would be finished before the
    // check.
    pumpEvents(5);
    // Any change the click made has completed.
    ASSERT_TRUE(pumpUntil([] { return PhotoLibraryTask::tasks().empty() || PhotoLibraryTask::tasks().front()->isReady(); }));
    EXPECT_FALSE(current(g.photos[0])->isFavorite()) << "the library holds no favourite";
}

TEST(PhotoGridViewControllerTest, KeysCallTheViewerOrSelectByTitle)
{
    const QString zeppelin = QStringLiteral("Zeppelin%1").arg(albumCounter);
    Grid g(4, 0.25, {zeppelin});
    QTest::keyClick(g.grid(), Qt::Key_Space);
    EXPECT_TRUE(g.calls.empty()); // nothing selected: nothing happens
    g.collection->setSelectionIndexes(IndexSet{3, 4});
    QTest::keyClick(g.grid(), Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyClick(g.grid(), Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(g.grid(), Qt::Key_Backspace);
    QTest::keyClick(g.grid(), Qt::Key_Delete, Qt::ControlModifier);
    // With photos 3 and 4 selected the viewer is asked for the first of them, 3. Command changes
    // the action of Key_Backspace but not that of Key_Delete.
    EXPECT_EQ(g.calls, std::vector<QString>({"showSingle 3", "deletePhotos", "removeAssets", "removeAssets"}));

    // Typing the beginning of a title selects that photo.
    QTest::keyClicks(g.grid(), zeppelin.left(4).toLower());
    // The keys typed are "zepp" in lower case while the title begins with "Zepp", so the match
    // ignores case.
    EXPECT_EQ(g.collectionSelection(), std::set<int>({4}));

    // A plain key the hot keys claim goes up to the window instead.
    g.controller.setKeywordHotKeyTestForTesting([](const QKeyEvent& event) { return event.key() == Qt::Key_K; });
    // Installed on the controller's view rather than on the grid itself, so it sees K only when
    // the grid ignores the key and Qt hands it on to a parent widget. It returns false and so lets
    // the event pass.
    struct Catcher : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } catcher;
    g.controller.view()->installEventFilter(&catcher);
    QTest::keyClick(g.grid(), Qt::Key_K);
    EXPECT_EQ(catcher.keys, 1);
    EXPECT_EQ(g.collectionSelection(), std::set<int>({4}));
}

TEST(PhotoGridViewControllerTest, DoubleClicksSelectAndAskForThePhoto)
{
    Grid g(5);
    g.collection->setSelectionIndexes(IndexSet{0, 1});
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.picture(3));
    EXPECT_EQ(g.collectionSelection(), std::set<int>({3}));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, QPoint(400, 590));
    // The next line reads the last call but one, so there must be at least two.
    ASSERT_GE(g.calls.size(), 2u);
    EXPECT_EQ(g.calls[g.calls.size() - 2], QStringLiteral("doubleClickPhoto 3"));
    EXPECT_EQ(g.calls.back(), QStringLiteral("doubleClickPhoto none"));
}

TEST(PhotoGridViewControllerTest, ZoomCommandsStepAndStopAtTheEnds)
{
    Grid g(3);
    std::vector<double> shown;
    PhotoGridViewController::Hooks hooks;
    hooks.showZoomValue = [&](double value) { shown.push_back(value); };
    g.controller.setHooks(hooks);
    QAction zoomIn;
    ActionRouter::setSelector(&zoomIn, "zoomIn:");
    QAction zoomOut;
    ActionRouter::setSelector(&zoomOut, "zoomOut:");

    g.controller.headerDidChangeZoom(0.75);
    // One step from 0.75 reaches 1.0, the upper end. The layout, the controller and the stored
    // default must agree on it, and the menu command is then turned off.
    g.controller.zoomIn();
    EXPECT_EQ(g.controller.collectionViewLayout()->zoomValue(), 1.0);
    EXPECT_TRUE(g.controller.collectionViewLayout()->zoomToFit());
    EXPECT_EQ(g.controller.gridZoomValue(), 1.0);
    EXPECT_EQ(MorvaneDefaults::standard().gridZoomValue(), 1.0);
    EXPECT_EQ(shown.back(), 1.0);
    EXPECT_FALSE(g.controller.validateMenuItem(&zoomIn));
    EXPECT_EQ(g.cell(0).width(), g.viewport()->width() - 6); // one photo per row

    g.controller.headerDidChangeZoom(0.1);
    g.controller.zoomOut();
    EXPECT_EQ(g.controller.gridZoomValue(), 0.0);
    EXPECT_FALSE(g.controller.validateMenuItem(&zoomOut));
    EXPECT_TRUE(g.controller.validateMenuItem(&zoomIn));
    EXPECT_EQ(g.cell(0).size(), QSize(110, 87));

    // Ctrl+wheel zooms, clamped to 0.
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &wheel);
    EXPECT_EQ(g.controller.gridZoomValue(), 0.0);
}

// Sends a drop of the grid's own photos at a point.
bool drop(Grid& g, const std::set<int>& rows, const QPoint& at)
{
    // Tells the grid which rows are being dragged, as a real drag would have done at its start.
    // Without it the grid takes the data as coming from elsewhere and refuses the drop; it is
    // reset at the end.
    g.grid()->setDraggedRowsForTesting(rows);
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(g.controller.itemModel()->index(row));
    // mimeData hands over ownership and the events hold only the bare pointer, so the object must
    // live until the last event is sent.
    std::unique_ptr<QMimeData> data(g.controller.itemModel()->mimeData(indexes));
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &move);
    QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &dropped);
    g.grid()->setDraggedRowsForTesting({});
    return dropped.isAccepted();
}

TEST(PhotoGridViewControllerTest, DraggingReordersTheAlbumUndoably)
{
    Grid g(6);
    const QStringList before = g.order();
    // Before photo 0: photos 2 and 3 move to the front.
    ASSERT_TRUE(drop(g, {2, 3}, g.cell(0).topLeft() + QPoint(10, 40)));
    ASSERT_TRUE(pumpUntil([&] { return g.order() == g.titles({2, 3, 0, 1, 4, 5}); }));
    pumpEvents();
    EXPECT_EQ(g.undo.undoActionName(), QStringLiteral("Reorder Photos"));
    EXPECT_EQ(g.controller.itemModel()->index(0).data(Model::TitleRole).toString(), before[2]);
    g.undo.undo();
    // The next drop counts on the original order, so the undo has to be finished first.
    ASSERT_TRUE(pumpUntil([&] { return g.order() == before; }));

    // The right half of photo 4: after it.
    ASSERT_TRUE(drop(g, {0, 1}, g.cell(4).topLeft() + QPoint(g.cell(4).width() - 10, 40)));
    // Dropping after photo 4 means index 5; with 0 and 1 taken out from in front, the album reads
    // 2, 3, 4, 0, 1, 5.
    ASSERT_TRUE(pumpUntil([&] { return g.order() == g.titles({2, 3, 4, 0, 1, 5}); }));
}

TEST(PhotoGridViewControllerTest, DropsThatChangeNothingOrForeignDataAreRefused)
{
    Grid g(6);
    const QStringList before = g.order();
    g.grid()->setDraggedRowsForTesting({2, 3});
    // The drop index counts the photos with the dragged ones still in place. For the block 2 and
    // 3, indexes 2, 3 and 4 all leave the order as it is and give nullopt; the right half of photo
    // 1 is index 2 as well. Before photo 5 is index 5, a real move.
    EXPECT_EQ(g.grid()->dropIndexAt(g.cell(2).topLeft() + QPoint(10, 40)), std::nullopt); // just before the block
    EXPECT_EQ(g.grid()->dropIndexAt(g.cell(3).topLeft() + QPoint(10, 40)), std::nullopt); // inside it
    EXPECT_EQ(g.grid()->dropIndexAt(g.cell(4).topLeft() + QPoint(10, 40)), std::nullopt); // just after it
    EXPECT_EQ(g.grid()->dropIndexAt(g.cell(1).topLeft() + QPoint(g.cell(1).width() - 10, 40)), std::nullopt);
    EXPECT_EQ(g.grid()->dropIndexAt(g.cell(5).topLeft() + QPoint(10, 40)), 5);
    g.grid()->setDraggedRowsForTesting({});

    // Data from elsewhere (no drag of this grid running) is refused.
    QMimeData foreign;
    foreign.setData(QStringLiteral("Morvane.Asset"), QByteArray("not-a-photo"));
    QDropEvent dropped(g.cell(0).topLeft() + QPoint(10, 40), Qt::MoveAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &dropped);
    EXPECT_FALSE(dropped.isAccepted());
    // Gives a reorder started by mistake time to show before the order is compared.
    pumpEvents(5);
    EXPECT_EQ(g.order(), before);
}

// The picture area of a photo whose original is missing shows the placeholder symbol, not the plain tile of a
// thumbnail still on its way.
TEST(PhotoGridViewControllerTest, APhotoWithoutAnOriginalShowsThePlaceholder)
{
    Grid g(2); // the managed library's photos have no files
    const QString id = g.photos[0]->localIdentifier();
    ASSERT_TRUE(pumpUntil([&] { return g.controller.thumbnails()->thumbnail(id).failed; }, 10000));
    // Shrunk by the inset on all four sides and moved from cell to viewport coordinates, which
    // grab expects.
    const QRect picture = g.parts(0).imageView.adjusted(G::kImageInset, G::kImageInset, -G::kImageInset, -G::kImageInset)
                              .toRect()
                              .translated(g.cell(0).topLeft());
    const QImage shot = g.viewport()->grab(picture).toImage();
    ASSERT_FALSE(shot.isNull());
    // A flat tile would give a single colour. More than two means that something is drawn on top
    // of it.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 2) << "a symbol is drawn in the picture area";
}

// A thumbnail source that keeps every request unanswered and notes the size asked for each photo.
class RecordingSource : public PhotoGridThumbnails::Source {
public:
    // insert replaces the size noted before, so the hash holds the latest size asked for each
    // photo.
    QHash<QString, QSize> asked;
    PHImageRequestID request(const PHAssetPtr& asset, QSize targetPixels, PHImageResultHandler) override
    {
        asked.insert(asset->localIdentifier(), targetPixels);
        return ++m_lastId;
    }
    void cancel(PHImageRequestID) override { }

private:
    PHImageRequestID m_lastId = 0;
};

// Zooming with Ctrl and the wheel leaves every thumbnail in sight out of date: the cells in sight are drawn again
// and ask for their images at the new size, with the scroll position and the selection unchanged.
TEST(PhotoGridViewControllerTest, AZoomStepAsksTheThumbnailsInSightAgainAtTheNewSize)
{
    Grid g(4, 0.25);
    auto source = std::make_shared<RecordingSource>();
    PhotoGridThumbnails thumbnails(source);
    g.grid()->setThumbnails(&thumbnails);
    // Declared after thumbnails and so run before it is destroyed; otherwise the grid would keep a
    // pointer to a dead local object.
    const auto restore = qScopeGuard([&] { g.grid()->setThumbnails(g.controller.thumbnails()); });
    g.collection->setSelectionIndexes(IndexSet{1});
    pumpEvents();
    g.viewport()->update();
    ASSERT_TRUE(pumpUntil([&] { return source->asked.size() == 4; }));
    const QSize before = source->asked.value(g.photos[0]->localIdentifier());

    const QPoint at = g.picture(0);
    QWheelEvent wheel(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &wheel);
    // A photo that was not asked for again keeps its old width in the hash, so the wait ends only
    // when all four were asked for at a larger size.
    EXPECT_TRUE(pumpUntil([&] {
        for (const PHAssetPtr& photo : g.photos)
            if (source->asked.value(photo->localIdentifier()).width() <= before.width())
                return false;
        return true;
    })) << "every photo in sight is asked for at the larger size";
    EXPECT_EQ(g.collectionSelection(), std::set<int>({1}));
    EXPECT_EQ(g.grid()->verticalScrollBar()->value(), 0);
}

TEST(PhotoGridViewControllerTest, ScrollPositionIsRememberedPerAlbum)
{
    Grid g(60, 0.5);
    QScrollBar* bar = g.grid()->verticalScrollBar();
    // setValue clamps to the maximum, so the range must go past 300 for the check at the end to
    // mean anything.
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);
    const auto first = g.collection;
    Grid other(3);
    g.controller.setAssetCollection(other.collection);
    pumpEvents();
    // This is a new collection object for the same album, so the position must be remembered by
    // album and not by object.
    g.controller.setAssetCollection(std::make_shared<CollectionAssetCollection>(g.album, CollectionFilterOptions{}));
    pumpEvents();
    EXPECT_EQ(bar->value(), 300);
}

} // namespace
