/*
 * Drives the list through a real window and a managed photo library, and checks selection, keys,
 * menu, drag and drop, keyword watching and undoable edits. The List fixture builds an album,
 * shows it in a controller and records what the hooks receive. Input goes in as widget events or
 * library changes; results are read from the collection, the table and the model, which must
 * agree. Library changes reach the list later, so tests wait with pumpUntil or List::change before
 * comparing. The library is shared by all tests, so each list works on an album of its own.
 */
#include "itemviews/list/PhotoListViewController.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/list/PhotoListItemDelegate.h"
#include "itemviews/list/PhotoListTableView.h"

#include "library/AssetKeywordObserverRegistry.h"
#include "library/CollectionAssetCollection.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/testing/EventPump.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using Model = AssetCollectionItemModel;

// Counts up over the whole run, so each list's album gets a different title in the shared library.
int albumCounter = 0;

// A list on screen showing an album of its own photos, with the viewer's side recorded.
struct List {
    ManagedLibrary& managed = ManagedLibrary::instance();
    AssetList photos;
    PHAssetCollectionPtr album;
    std::shared_ptr<CollectionAssetCollection> collection;
    // Declared before the controller, which is handed its address, so it is destroyed after the
    // controller.
    UndoManager undo;
    PhotoListViewController controller;
    std::vector<AssetList> published;
    std::vector<QString> calls;

    // The extra photos follow the generated ones: with a count of 1, the first extra photo is row
    // 1 and also photos[1].
    explicit List(int count, QSize size = {900, 400}, AssetList extra = {})
    {
        photos = managed.addPhotos(count);
        photos.insert(photos.end(), extra.begin(), extra.end());
        album = managed.addAlbum(QStringLiteral("List album %1").arg(++albumCounter), photos);
        collection = std::make_shared<CollectionAssetCollection>(album, CollectionFilterOptions{});
        QThreadPool::globalInstance()->waitForDone(); // the collection is registered with the library
        controller.setUndoManagerForTesting(&undo);
        PhotoListViewController::Hooks hooks;
        // The hooks stand in for the viewer: selected photos and commands are only recorded, so
        // tests can compare what was asked and in which order.
        hooks.publishSelectedAssets = [this](const AssetList& assets) { published.push_back(assets); };
        hooks.showSingle = [this](int index) { calls.push_back(QStringLiteral("showSingle %1").arg(index)); };
        hooks.removeAssets = [this] { calls.push_back(QStringLiteral("removeAssets")); };
        controller.setHooks(hooks);
        // Only K counts as a hot key here, which makes the result independent of any real keyword
        // shortcuts.
        controller.setKeywordHotKeyTestForTesting([](const QKeyEvent& event) { return event.key() == Qt::Key_K; });
        QWidget* view = controller.view();
        view->resize(size);
        controller.setAssetCollection(collection);
        view->show();
        // Visible rows and paints are meaningful only for an exposed window, so the fixture waits
        // for that before a test begins.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        pumpEvents();
    }

    PhotoListTableView* table() { return controller.tableView(); }
    QWidget* viewport() { return table()->viewport(); }
    Model* model() { return controller.itemModel(); }
    QRect cell(int row, int column = Model::TitleColumn) { return table()->visualRect(model()->index(row, column)); }
    std::set<int> selection() const
    {
        // A collection without selection indexes reads as an empty selection, so tests compare
        // plain sets.
        const auto indexes = collection->selectionIndexes();
        return indexes ? indexes->toStdSet() : std::set<int>();
    }
    std::set<int> onScreen()
    {
        std::set<int> rows;
        // Both ends of the range are included; no visible rows give an empty set.
        if (const auto shown = table()->visibleRows())
            for (int row = shown->first; row <= shown->second; ++row)
                rows.insert(row);
        return rows;
    }
    // Reads the collection, whereas shownOrder reads the model, so a test can tell a reordered
    // album from a list that has followed it.
    QStringList order() const
    {
        QStringList titles;
        for (const PHAssetPtr& photo : collection->assets())
            titles.append(photo->title().value_or(QString()));
        return titles;
    }
    // The indexes refer to the photos as the list was made, so titles({1, 0, 2, 3}) is the order
    // with the first two swapped, ready to compare with order().
    QStringList titles(std::initializer_list<int> indexes) const
    {
        QStringList list;
        for (int i : indexes)
            list.append(photos[size_t(i)]->title().value_or(QString()));
        return list;
    }
    // Performs a library change and returns true once the model has reported a collection change;
    // it returns false if the library refuses the block or no report comes within five seconds.
    bool change(const std::function<void()>& block)
    {
        // The spy must exist before the change is made, or a signal sent while
        // performChangesAndWait runs would be missed.
        QSignalSpy followed(model(), &Model::collectionChanged);
        PHError error;
        if (!managed.library()->performChangesAndWait(block, &error))
            return false;
        // The count is looked at first because wait() waits for a further signal and would time
        // out if the only one had already come.
        const bool arrived = followed.count() > 0 || followed.wait(5000);
        pumpEvents();
        return arrived;
    }
};

// A paint device that keeps the texts drawn on it and where their baselines start, in its own coordinates: what
// a widget rendered onto it shows as text.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF baseline;
    };

    // The engine gets the recorder's address so that its text calls can append to m_texts.
    explicit TextRecorder(QSize size) : m_size(size), m_engine(this) { }
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }

    // The texts that start inside `area`, in the order they were drawn.
    std::vector<Text> within(const QRect& area) const
    {
        // A text belongs to the area in which its baseline starts; text that starts elsewhere and
        // runs into the area is left out.
        std::vector<Text> inside;
        for (const Text& text : m_texts)
            if (QRectF(area).contains(text.baseline))
                inside.push_back(text);
        return inside;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres at 96 dots per inch in whole numbers: 25.4 / 96 is 254 / 960, so 960 pixels
        // are 254 mm.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        // A ratio of 1 keeps recorded positions in the same units as the widget's own rectangles.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96; // the resolutions
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming every feature keeps the painter from emulating any, so text reaches
        // drawTextItem as text with its transform still to be applied.
        explicit Engine(TextRecorder* device) : QPaintEngine(AllFeatures), m_device(device) { }
        // A painter becomes active only if its engine's begin succeeds.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        Type type() const override { return User; }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // Text arrives in the painter's current coordinates; the combined transform maps it to
            // the device, where it can be compared with cell rectangles.
            m_device->m_texts.push_back({item.text(), painter()->combinedTransform().map(at)});
        }
        // Shapes and pictures are not kept.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }

    private:
        TextRecorder* m_device;
    };

    QSize m_size;
    // Mutable because paintEngine() is const and yet has to return a pointer through which the
    // painter can change the engine.
    mutable Engine m_engine;
    std::vector<Text> m_texts;
};

// Returns the keyword with this title, creating it only if it is not there yet: the library
// outlives a single test, so an earlier one may have made it.
PHKeywordPtr keyword(const QString& title)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const PHKeywordPtr existing = PHKeyword::fetchKeywords(QStringList{title}, PhotoLibraryManager::makeFetchOptions()).firstObject();
    if (existing)
        return existing;
    builder.addKeyword(title);
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    // Fetched again after the commit, because the first fetch found nothing.
    return PHKeyword::fetchKeywords(QStringList{title}, PhotoLibraryManager::makeFetchOptions()).firstObject();
}

TEST(PhotoListViewControllerTest, KeywordsInCodePointOrderAndPlaceNamesOnTwoLines)
{
    PHAssetRecord record;
    record.title = QStringLiteral("With keywords and place");
    record.location = PHLocation{48.8584, 2.2945};
    record.reverseLocation.isValid = true;
    record.reverseLocation.placeNames = QStringList{QStringLiteral("Eiffel Tower"), QStringLiteral("Paris")};
    // The keywords are given out of order and differ in case, so the expected text can only come
    // from sorting: A is 65, Z is 90, a is 97 and b is 98.
    const PHAssetPtr photo = ManagedLibrary::instance().addPhoto(
        record, {QStringLiteral("beta"), QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("alpha")});
    List l(1, {1600, 400}, {photo}); // wide enough that the place column elides neither name

    EXPECT_EQ(l.model()->index(1, Model::KeywordsColumn).data().toString(), QStringLiteral("Alpha, Zeta, alpha, beta"))
        << "code point order: capitals first, not the user's collation";
    EXPECT_EQ(l.model()->index(1, Model::PlaceColumn).data().toString(), QStringLiteral("Eiffel Tower\nParis"));
    EXPECT_TRUE(l.model()->index(1, Model::LocationColumn).data(Model::HasLocationRole).toBool());
    // Row 0 is a generated photo without a location, the counterpart to row 1.
    EXPECT_FALSE(l.model()->index(0, Model::LocationColumn).data(Model::HasLocationRole).toBool());
    // The row is tall enough for both names, and the list draws them there, one under the other.
    EXPECT_GE(l.cell(1, Model::PlaceColumn).height(), 2 * QFontMetrics(l.table()->font()).height());
    const QRect cell = l.cell(1, Model::PlaceColumn);
    // Same size as the viewport, so the recorded positions and visualRect share one coordinate
    // system.
    TextRecorder drawn(l.viewport()->size());
    l.viewport()->render(&drawn);
    const std::vector<TextRecorder::Text> lines = drawn.within(cell);
    // Asserted rather than expected because the lines below index both entries.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Eiffel Tower"));
    EXPECT_EQ(lines[1].text, QStringLiteral("Paris"));
    EXPECT_GT(lines[1].baseline.y(), lines[0].baseline.y());
}

// Left goes to the row before the first selected one and Right to the row after the last: from {3,
// 5} to 2 or 6. At either end the row stays, and with nothing selected Left takes the last row and
// Right the first.
TEST(PhotoListViewControllerTest, LeftAndRightSelectThePreviousAndNextRowOnly)
{
    List l(8);
    struct Case {
        std::set<int> before;
        Qt::Key key;
        std::set<int> after;
    } const cases[] = {
        {{3, 5}, Qt::Key_Left, {2}}, {{3, 5}, Qt::Key_Right, {6}}, {{0}, Qt::Key_Left, {0}},
        {{7}, Qt::Key_Right, {7}},   {{}, Qt::Key_Left, {7}},      {{}, Qt::Key_Right, {0}},
        {{2}, Qt::Key_Down, {3}},    {{2}, Qt::Key_Up, {1}},
    };
    for (const Case& c : cases) {
        // Setting the collection's selection rather than the table's also checks that it reaches
        // the table before the key is handled.
        l.collection->setSelectionIndexes(IndexSet(c.before));
        QTest::keyClick(l.table(), c.key);
        // The key press must be visible in both selections at once, without events being pumped in
        // between.
        EXPECT_EQ(l.selection(), c.after) << c.key;
        EXPECT_EQ(l.table()->selectedRows(), c.after) << c.key;
    }
    // The viewer's copy arrives later than the other two; each case ends with a single row, so the
    // last list published must hold one photo.
    ASSERT_TRUE(pumpUntil([&] { return !l.published.empty() && l.published.back().size() == 1u; }));

    // In an empty list neither does anything.
    l.controller.setAssetCollection(nullptr);
    QTest::keyClick(l.table(), Qt::Key_Left);
    QTest::keyClick(l.table(), Qt::Key_Right);
    EXPECT_TRUE(l.table()->selectedRows().empty());
}

// Space opens the first selected photo, here 3 of {3, 4}, and Shift does not change that.
// Backspace and Delete ask for removal with the modifiers tried here; the hook names no photos, so
// it is called once per key press.
TEST(PhotoListViewControllerTest, SpaceDeleteAndHotKeys)
{
    List l(5);
    QTest::keyClick(l.table(), Qt::Key_Space);
    EXPECT_TRUE(l.calls.empty()); // nothing selected: nothing happens
    l.collection->setSelectionIndexes(IndexSet{3, 4});
    QTest::keyClick(l.table(), Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyClick(l.table(), Qt::Key_Backspace);
    QTest::keyClick(l.table(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(l.table(), Qt::Key_Backspace, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(l.calls, std::vector<QString>({"showSingle 3", "removeAssets", "removeAssets", "removeAssets"}));

    // A plain key the hot keys claim goes up to the window instead of selecting by title.
    struct Catcher : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } catcher;
    l.controller.view()->installEventFilter(&catcher);
    QTest::keyClick(l.table(), Qt::Key_K);
    // Exactly one press must get there, and the selection below stays {3, 4}, which a search by
    // title could have moved.
    EXPECT_EQ(catcher.keys, 1);
    EXPECT_EQ(l.selection(), std::set<int>({3, 4}));
}

TEST(PhotoListViewControllerTest, RightClickOnAnUnselectedRowMakesItTheActionSelection)
{
    List l(6);
    l.collection->setSelectionIndexes(IndexSet{0, 1});
    // QTest's press on a widget does not bring a context menu event with it, so one is sent by
    // hand between press and release, at the same point.
    auto rightClick = [&](int row) {
        const QPoint at = l.cell(row).center();
        QTest::mousePress(l.viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, l.viewport()->mapToGlobal(at));
        QApplication::sendEvent(l.viewport(), &menu);
        QTest::mouseRelease(l.viewport(), Qt::RightButton, {}, at);
    };
    auto* menu = l.table()->findChild<QMenu*>(QStringLiteral("PhotoListActionMenu"));
    ASSERT_TRUE(menu);

    rightClick(3);
    // A value appears only while the menu is open on an unselected row; row 3 is outside {0, 1},
    // so it holds that one photo.
    const std::optional<AssetList> action = l.controller.actionSelection();
    ASSERT_TRUE(action);
    ASSERT_EQ(action->size(), 1u);
    EXPECT_TRUE((*action)[0]->isEqual(*l.photos[3]));
    EXPECT_EQ(l.selection(), std::set<int>({0, 1})); // the selection stays
    menu->hide();
    // The menu's closing is given time to be handled before the clicked row is expected to be
    // forgotten.
    pumpEvents();
    EXPECT_FALSE(l.controller.actionSelection());

    // On a selected row the commands act on the selection.
    rightClick(1);
    // No value means that commands use the selection, which already contains row 1.
    EXPECT_FALSE(l.controller.actionSelection());
    menu->hide();
    pumpEvents();
}

// Sends a drag of the list's own rows to a point and drops it there.
bool drop(List& l, const std::set<int>& rows, const QPoint& at)
{
    // Stands in for the start of a real drag: these rows are what tells the list that the drag is
    // its own.
    l.table()->setDraggedRowsForTesting(rows);
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(l.model()->index(row, 0));
    // mimeData() hands a new object to its caller, and it must outlive the three events that point
    // to it.
    std::unique_ptr<QMimeData> data(l.model()->mimeData(indexes));
    // Sent in the order a real drag has, enter, move, drop, all at the same point in viewport
    // coordinates.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(l.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(l.viewport(), &move);
    QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(l.viewport(), &dropped);
    // Cleared again, so that a later event is not taken for part of this drag.
    l.table()->setDraggedRowsForTesting({});
    return dropped.isAccepted();
}

// The rows the list shows, as indexes into the photos it was made with.
std::vector<int> shownOrder(List& l)
{
    // Rows are matched to photos by title, so the titles must differ. A row whose title matches
    // none adds nothing, which makes the result too short to equal an expected order until the
    // rows are loaded.
    std::vector<int> order;
    for (int row = 0; row < l.model()->rowCount(); ++row) {
        const QString title = l.model()->index(row, Model::TitleColumn).data().toString();
        for (size_t i = 0; i < l.photos.size(); ++i)
            if (l.photos[i]->title() == title)
                order.push_back(int(i));
    }
    return order;
}

// The dragged rows keep their order and go after those undragged rows that stood above the drop
// row. For {0, 3} dropped above row 2, only b stays above, so the result is b, a, d, c with rows 1
// and 2 selected.
TEST(PhotoListViewControllerTest, DroppedRowsStandTogetherAboveTheDropRowInTheirOrder)
{
    struct Case {
        std::set<int> dragged;
        int dropRow; // 4: below the last row
        std::vector<int> order; // of a, b, c, d
        std::set<int> selected;
    } const cases[] = {
        {{0, 1}, 2, {0, 1, 2, 3}, {0, 1}}, // where they are: unchanged
        {{3}, 0, {3, 0, 1, 2}, {0}},
        {{0}, 4, {1, 2, 3, 0}, {3}},
        {{1, 3}, 0, {1, 3, 0, 2}, {0, 1}},
        {{0, 3}, 2, {1, 0, 3, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropRow);
        // A new album for each case, since a drop changes the stored order.
        List l(4);
        // Two pixels below a row's top edge still counts as above that row; for drop row 4 the
        // point lies 20 pixels below the last row, in the empty area.
        const QPoint at = c.dropRow < 4 ? l.cell(c.dropRow).topLeft() + QPoint(10, 2)
                                        : l.cell(3).bottomLeft() + QPoint(10, 20);
        ASSERT_TRUE(drop(l, c.dragged, at));
        EXPECT_TRUE(pumpUntil([&] {
            return shownOrder(l) == c.order && l.selection() == c.selected && l.table()->selectedRows() == c.selected;
        }));
        // Repeats the awaited conditions so that a failure prints the actual order and selection.
        EXPECT_EQ(shownOrder(l), c.order);
        EXPECT_EQ(l.table()->selectedRows(), c.selected);
    }
}

TEST(PhotoListViewControllerTest, DroppingRowsAboveARowReordersTheAlbumUndoably)
{
    List l(4);
    const QStringList before = l.order();
    // Rows 0 and 2 of a, b, c, d dropped above row 3: b, a, c, d, destination 1, rows 1 and 2 selected.
    ASSERT_TRUE(drop(l, {0, 2}, l.cell(3).topLeft() + QPoint(10, 2)));
    // The album's order is awaited first and the shown rows second, since the model follows the
    // collection.
    ASSERT_TRUE(pumpUntil([&] { return l.order() == l.titles({1, 0, 2, 3}); }));
    ASSERT_TRUE(pumpUntil([&] { return shownOrder(l) == std::vector<int>({1, 0, 2, 3}); }));
    pumpEvents();
    EXPECT_EQ(l.selection(), std::set<int>({1, 2}));
    EXPECT_EQ(l.table()->selectedRows(), std::set<int>({1, 2}));
    EXPECT_EQ(l.undo.undoActionName(), QStringLiteral("Reorder Photos"));
    // One undo must bring back the whole order, both moved photos together.
    l.undo.undo();
    ASSERT_TRUE(pumpUntil([&] { return l.order() == before; }));

    // Onto the middle of a row, or without a drag from this list: refused, nothing changes.
    EXPECT_FALSE(drop(l, {0}, l.cell(2).center()));
    // The data comes from this very model, but no dragged rows are set: the data alone does not
    // make a drag the list's own, and it is refused already on entering.
    std::unique_ptr<QMimeData> foreign(l.model()->mimeData({l.model()->index(0, 0)}));
    QDragEnterEvent enter(l.cell(3).topLeft() + QPoint(10, 2), Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
    QApplication::sendEvent(l.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    pumpEvents();
    EXPECT_EQ(l.order(), before);
}

TEST(PhotoListViewControllerTest, OffersItsDraggedPhotosToADropTargetThatCanSelectThem)
{
    List l(4);
    // Used through the interface a drop target sees, not through the table's own methods.
    AssetDraggingSource* source = l.table();
    EXPECT_FALSE(source->draggedAssets()) << "no drag, no photos";
    l.table()->setDraggedRowsForTesting({0, 2});
    const std::optional<AssetList> dragged = source->draggedAssets();
    ASSERT_TRUE(dragged);
    ASSERT_EQ(dragged->size(), 2u);
    EXPECT_TRUE((*dragged)[0]->isEqual(*l.photos[0]));
    EXPECT_TRUE((*dragged)[1]->isEqual(*l.photos[2]));
    // The target can turn the dragged rows into the selection; nothing was selected before.
    source->selectDraggedAssets();
    pumpEvents();
    EXPECT_EQ(l.selection(), std::set<int>({0, 2}));
    l.table()->setDraggedRowsForTesting({});
}

TEST(PhotoListViewControllerTest, KeywordChangesReloadOnlyRowsOnScreen)
{
    // 150 rows in a view 300 pixels high leave row 140 far below the visible ones.
    List l(150, {900, 300});
    ASSERT_TRUE(pumpUntil([&] { return !l.controller.observedRows().empty(); }));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    l.viewport()->installEventFilter(&counter);
    // Rows read and pictures made in the background still land and paint on a loaded machine: count only once the
    // background work is done and a round passed without a paint.
    for (int round = 0; round < 50; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        counter.paints = 0;
        pumpEvents(10);
        if (counter.paints == 0)
            break;
    }
    ASSERT_EQ(counter.paints, 0) << "the list never settled";
    // Taken only after the list has settled, so late background reads are not blamed on the
    // keyword change.
    const int reads = l.model()->blockReadCount();

    // Row 140 is far below the rows on screen: nothing is read again and nothing is painted.
    ASSERT_EQ(l.onScreen().count(140), 0u);
    const PHKeywordPtr offScreen = keyword(QStringLiteral("Far away"));
    // change() returns only after the model has reported the change, so the unchanged counts below
    // show that it was handled without cost, not that it is still on its way.
    ASSERT_TRUE(l.change([&] { PHAssetChangeRequest::changeRequest(*l.photos[140])->addKeywords({offScreen}); }));
    pumpEvents(5);
    EXPECT_EQ(l.model()->blockReadCount(), reads);
    EXPECT_EQ(counter.paints, 0);

    // Row 1 is on screen: it shows the new keyword.
    const PHKeywordPtr onScreen = keyword(QStringLiteral("Close by"));
    ASSERT_TRUE(l.change([&] { PHAssetChangeRequest::changeRequest(*l.photos[1])->addKeywords({onScreen}); }));
    ASSERT_TRUE(pumpUntil([&] {
        return l.model()->index(1, Model::KeywordsColumn).data().toString() == QStringLiteral("Close by");
    }));
    EXPECT_GT(counter.paints, 0);
    // Removed while the counter is still alive; it is destroyed before the list.
    l.viewport()->removeEventFilter(&counter);
}

TEST(PhotoListViewControllerTest, WatchedPhotosAreTheRowsOnScreen)
{
    List l(120, {900, 300});
    ASSERT_TRUE(pumpUntil([&] { return l.controller.observedRows() == l.onScreen(); }));
    EXPECT_FALSE(l.onScreen().empty());
    // The registry counts watchers across the program, so equality also shows that no photo is
    // watched twice or left over.
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), int(l.onScreen().size()));

    // Scrolled and resized: the rows that left are let go, the rows that came are watched.
    l.table()->verticalScrollBar()->setValue(l.table()->verticalScrollBar()->maximum() / 2);
    // Checked without pumping events: moving the scroll bar must update the watched rows at once,
    // while the resize below is given a round of events.
    EXPECT_EQ(l.controller.observedRows(), l.onScreen());
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), int(l.onScreen().size()));
    EXPECT_EQ(l.onScreen().count(0), 0u);
    l.controller.view()->resize(900, 500);
    pumpEvents();
    EXPECT_EQ(l.controller.observedRows(), l.onScreen());
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), int(l.onScreen().size()));

    // Rows taken out above: each watched photo is let go as it was taken, the rest follow their rows.
    const int first = *l.onScreen().begin();
    ASSERT_TRUE(l.change([&] {
        // Takes out the first visible photo and photo 0, which lies above the screen, so the rows
        // after both move up by two and watched photos end up under new row numbers.
        PHAssetCollectionChangeRequest::changeRequest(*l.album)->removeAssets({l.photos[size_t(first)], l.photos[0]});
    }));
    ASSERT_TRUE(pumpUntil([&] { return l.controller.observedRows() == l.onScreen(); }));
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), int(l.onScreen().size()));
    // Equal row numbers alone could hide a stale photo, so the identifiers are compared with the
    // photos now in those rows.
    for (int row : l.onScreen())
        EXPECT_TRUE(l.controller.observedIdentifiers().contains(l.model()->asset(row)->localIdentifier()));

    // Hiding lets go of every photo at once, without a round of events; a hidden list watches
    // nothing.
    l.controller.view()->hide();
    EXPECT_TRUE(l.controller.observedRows().empty());
    EXPECT_EQ(AssetKeywordObserverRegistry::watcherCount(), 0);
}

TEST(PhotoListViewControllerTest, HeartAndStarsAreUndoableEdits)
{
    List l(2);
    Model* model = l.model();
    // Heart and stars share the rating cell; the delegate's own rectangles supply the points to
    // click, so the test follows its layout.
    const QRect rating = l.cell(0, Model::RatingColumn);
    QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, PhotoListItemDelegate::heartRect(rating).center());
    ASSERT_TRUE(pumpUntil([&] { return model->index(0, 0).data(Model::FavoriteRole).toBool(); }));
    EXPECT_EQ(l.undo.undoActionName(), QStringLiteral("Set Favorite"));
    EXPECT_EQ(l.selection(), std::set<int>()); // a click on the heart selects nothing

    // A click on star 3 sets a rating of 3, as a second edit on top of the favourite.
    QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, PhotoListItemDelegate::starRect(rating, 3).center());
    ASSERT_TRUE(pumpUntil([&] { return model->index(0, 0).data(Model::StarRatingRole).toInt() == 3; }));
    EXPECT_EQ(l.undo.undoActionName(), QStringLiteral("Set Star Rating"));

    // Undo runs backwards: first the rating returns from 3 to 0, then the second undo clears the
    // favourite.
    l.undo.undo();
    ASSERT_TRUE(pumpUntil([&] { return model->index(0, 0).data(Model::StarRatingRole).toInt() == 0; }));
    l.undo.undo();
    ASSERT_TRUE(pumpUntil([&] { return !model->index(0, 0).data(Model::FavoriteRole).toBool(); }));
}

} // namespace
