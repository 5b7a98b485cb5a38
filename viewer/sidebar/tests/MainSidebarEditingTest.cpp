/*
 * Drives a loaded sidebar over a small album tree and checks what drags, drops, renames and
 * context menus do to its rows and to the library. Each test first builds its tree, then the
 * sidebar that loads it, and then acts through the model, the drop validation, the controller or
 * events sent to the outline's viewport. Library changes reach the rows later, so results are
 * awaited with pumpUntil; where nothing should happen, events are pumped before the unchanged
 * state is checked. Trees stay in the library from one test to the next, so each has a title of
 * its own.
 */
#include "viewer/sidebar/tests/SidebarTestSupport.h"

#include "library/AssetPasteboard.h"
#include "platform/photos/PHPredicate.h"
#include "viewer/sidebar/MainSidebarDrops.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace {

using MainSidebarDrops::Operation;

class MainSidebarEditingTest : public ::testing::Test {
protected:
    // The sidebar remembers its selected and expanded rows between launches. Without this, a test
    // would start with what an earlier one left behind.
    void SetUp() override { forgetSidebarState(); }
};

// A folder of its own holding albums A, B, C, a folder G holding folder H, and the album D at the end.
struct EditingTree {
    // The rows are found by this title, so it must differ from the folders that other tests have
    // added to the same library.
    QString title = uniqueName("Editing folder");
    QString folder, a, b, c, g, h, d;
    // The order of creation is the order of the rows: A, B, C, G, D at indexes 0 to 4. The drop
    // positions in the tests count on it.
    EditingTree()
    {
        TreeBuilder tree;
        folder = tree.folder(title);
        a = tree.album("A", folder);
        b = tree.album("B", folder);
        c = tree.album("C", folder);
        g = tree.folder("G", folder);
        h = tree.folder("H", g);
        d = tree.album("D", folder);
        tree.commit();
    }
};

// The tree is made before the sidebar loads.
struct EditingTreeHolder {
    EditingTree tree;
};

// The tree sits in a base class because bases are constructed in the order they are listed, and
// before members. As a member of this struct it would be made only after SidebarHarness, too late
// for the sidebar's first load.
struct EditingSidebar : EditingTreeHolder, SidebarHarness {
    EditingSidebar()
    {
        // The parent is opened before G. Rows under a collapsed parent have an empty visualRect,
        // and several tests click or drop at the centre of such rows.
        outline()->expand(folderIndex());
        outline()->expand(row("G"));
    }
    QModelIndex folderIndex() const { return find({"My Albums", tree.title}); }
    // Looks the row up by title at each call, so the index is good after rows have moved. After a
    // rename the row answers only to its new title. H is the one title that lies a level deeper,
    // inside G.
    QModelIndex row(const QString& title) const
    {
        if (title == "H")
            return find({"My Albums", tree.title, "G", "H"});
        return find({"My Albums", tree.title, title});
    }
    QStringList titles() const { return childTitles(folderIndex()); }
    // The caller owns the data, as with any model's mimeData. The pointer is null for a row that
    // may not be dragged.
    std::unique_ptr<QMimeData> drag(const QString& title) const
    {
        return std::unique_ptr<QMimeData>(model()->mimeData({row(title)}));
    }
    // Asks the validation directly, past the model, because the tests need the retargeted item and
    // index and not just a yes or no. A childIndex of -1 means onto the parent itself, otherwise
    // the gap before that child.
    MainSidebarDrops::Validation validate(const QMimeData& data, const QModelIndex& parent, int childIndex) const
    {
        return MainSidebarDrops::validateDrop(*controller->topLevelItems(), data, {item(parent), childIndex});
    }
};

std::unique_ptr<QMimeData> photoDrag(const AssetList& photos)
{
    auto data = std::make_unique<QMimeData>();
    AssetPasteboard::write(photos, *data);
    return data;
}

// The drop index is counted while A still stands in its old place. Index 2 is the gap between B
// and C, so A, taken from 0, ends at 1: B, A, C, G, D.
TEST_F(MainSidebarEditingTest, DraggingTheFirstAlbumBetweenTheOthersReordersItAndUndoPutsItBack)
{
    EditingSidebar sidebar;
    ASSERT_EQ(sidebar.titles(), (QStringList{"A", "B", "C", "G", "D"}));
    MainSidebarItem* a = sidebar.item(sidebar.row("A"));
    const auto data = sidebar.drag("A");
    ASSERT_TRUE(data);
    ASSERT_TRUE(sidebar.model()->canDropMimeData(data.get(), Qt::MoveAction, 2, 0, sidebar.folderIndex()));
    ASSERT_TRUE(sidebar.model()->dropMimeData(data.get(), Qt::MoveAction, 2, 0, sidebar.folderIndex()));
    EXPECT_TRUE(pumpUntil([&] { return sidebar.titles() == QStringList{"B", "A", "C", "G", "D"}; }))
        << sidebar.titles().join(", ").toStdString();
    EXPECT_EQ(sidebar.item(sidebar.row("A")), a); // moved, not made anew

    // The rows can show the move before the library task is through, so the task is waited for as
    // well before undo is tried.
    ASSERT_TRUE(waitForNewestTask());
    ASSERT_TRUE(sidebar.undoManager()->canUndo());
    sidebar.undoManager()->undo();
    EXPECT_TRUE(pumpUntil([&] { return sidebar.titles() == QStringList{"A", "B", "C", "G", "D"}; }))
        << sidebar.titles().join(", ").toStdString();
}

// Covers where a dragged row may go and how a drop onto a row is turned into a parent and an
// index. Nothing is dropped in the table, so all cases meet the same tree.
TEST_F(MainSidebarEditingTest, DropsOfRowsAreValidatedAndRetargeted)
{
    EditingSidebar sidebar;
    const QModelIndex folder = sidebar.folderIndex();
    // The retargeted fields are compared only when a move is allowed; in the refused cases they
    // are fillers.
    struct Case {
        const char* name;
        QString dragged;
        QModelIndex parent;
        int childIndex;
        Operation operation;
        QModelIndex retargetedParent;
        int retargetedIndex;
    };
    // A drop onto a row becomes a gap. Onto C, which is at index 2, gives the folder at 2, just
    // before C. Onto folder G gives G at 1, after its only child H; empty H gives 0. Onto the
    // containing folder gives 5, the end of its five children. Onto A itself gives 0, the place it
    // already has. A folder is refused anywhere inside itself, whether directly or by way of a
    // subfolder, since that would make a loop.
    const Case cases[] = {
        {"between siblings", "A", folder, 2, Operation::Move, folder, 2},
        {"past the last sibling", "A", folder, 5, Operation::Move, folder, 5},
        {"onto a sibling album goes before it", "A", sidebar.row("C"), -1, Operation::Move, folder, 2},
        {"onto a sibling folder goes into it", "A", sidebar.row("G"), -1, Operation::Move, sidebar.row("G"), 1},
        {"onto its own folder goes to the end", "A", folder, -1, Operation::Move, folder, 5},
        {"onto its own row stays in place", "A", sidebar.row("A"), -1, Operation::Move, folder, 0},
        {"into a folder that is not a sibling", "A", sidebar.row("H"), -1, Operation::Move, sidebar.row("H"), 0},
        {"among the children of another folder", "A", sidebar.row("G"), 0, Operation::Move, sidebar.row("G"), 0},
        {"out of a folder to the top level", "A", sidebar.find({"My Albums"}), 0, Operation::Move,
         sidebar.find({"My Albums"}), 0},
        {"a folder into its own children", "G", sidebar.row("G"), 0, Operation::None, {}, 0},
        {"a folder into its subfolder", "G", sidebar.row("H"), -1, Operation::None, {}, 0},
        {"a folder among its subfolder's children", "G", sidebar.row("H"), 0, Operation::None, {}, 0},
        {"onto an album that is not a sibling", "H", sidebar.row("A"), -1, Operation::None, {}, 0},
        {"onto the Photos group", "A", sidebar.find({"Photos"}), 0, Operation::None, {}, 0},
        {"onto the root", "A", {}, 1, Operation::None, {}, 0},
    };
    for (const Case& c : cases) {
        const auto data = sidebar.drag(c.dragged);
        ASSERT_TRUE(data) << c.name;
        const auto validation = sidebar.validate(*data, c.parent, c.childIndex);
        EXPECT_EQ(validation.operation, c.operation) << c.name;
        if (c.operation == Operation::None)
            continue;
        EXPECT_EQ(validation.target.item, sidebar.item(c.retargetedParent)) << c.name;
        EXPECT_EQ(validation.target.childIndex, c.retargetedIndex) << c.name;
    }
    // Rows that cannot be dragged, and a dragged collection that is gone.
    EXPECT_FALSE(sidebar.model()->mimeData({sidebar.find({"Photos", "Recents"})}));
    EXPECT_FALSE(sidebar.model()->mimeData({sidebar.find({"My Albums"})}));
    QMimeData gone;
    // The type is the right one, but the identifier belongs to no collection, as when an album is
    // deleted during the drag.
    gone.setData(MainSidebarStrings::kCollectionPasteboardType, "no-such-album/L0/040");
    EXPECT_EQ(sidebar.validate(gone, folder, 0).operation, Operation::None);
    // dropMimeData has to refuse by itself: this call comes without a canDropMimeData before it.
    EXPECT_FALSE(sidebar.model()->dropMimeData(&gone, Qt::MoveAction, 0, 0, folder));
}

// Checks the index arithmetic alone, without a drop. The third argument is the collection being
// reordered within the same folder, or null when it comes from elsewhere.
TEST_F(MainSidebarEditingTest, TheDestinationIndexCountsShownObjectsOnly)
{
    EditingSidebar sidebar;
    auto* folder = asFetchedItem(sidebar.item(sidebar.folderIndex()));
    ASSERT_TRUE(folder);
    const auto& result = folder->fetchResult(); // A, B, C, G, D
    const auto a = result.objectAt(0);
    struct Case {
        int k;
        bool reorder;
        int expected;
    };
    // An index past the end is cut to the count, so 9 becomes 5. When A, at 0, is reordered, 2
    // stays 2 because the index still counts A in its old place. Dropped at 0, before itself, it
    // yields 1, the gap right after it, which leaves the order as it was.
    const Case cases[] = {{0, false, 0}, {2, false, 2}, {5, false, 5}, {9, false, 5},
                          {2, true, 2},  {3, true, 3},  {5, true, 5},  {0, true, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(MainSidebarDrops::indexInDestination(result, c.k, c.reorder ? a.get() : nullptr), c.expected)
            << c.k << (c.reorder ? " reorder" : "");
}

TEST_F(MainSidebarEditingTest, DroppingAnAlbumAmongAFoldersChildrenMovesItIntoThatFolder)
{
    EditingSidebar sidebar;
    const auto data = sidebar.drag("D");
    // G holds only H, at 0, so index 1 is the gap after it and D becomes the last child.
    ASSERT_TRUE(sidebar.model()->dropMimeData(data.get(), Qt::MoveAction, 1, 0, sidebar.row("G")));
    EXPECT_TRUE(pumpUntil([&] { return sidebar.childTitles(sidebar.row("G")) == QStringList{"H", "D"}; }))
        << sidebar.childTitles(sidebar.row("G")).join(", ").toStdString();
    // Checked without a second wait: the change that puts D into G is also the one that takes it
    // out of the folder.
    EXPECT_EQ(sidebar.titles(), (QStringList{"A", "B", "C", "G"}));
}

// The user drags album A onto the middle of folder G's row (the row highlights): A lands inside G.
TEST_F(MainSidebarEditingTest, AnAlbumDroppedOntoAFolderRowLandsInsideIt)
{
    EditingSidebar sidebar;
    // visualRect gives viewport coordinates, so the row has to be scrolled into view before its
    // centre is a usable position.
    sidebar.outline()->scrollTo(sidebar.row("G"));
    // The centre means onto the row. A point near its upper or lower edge could be taken as the
    // gap between two rows.
    const QPoint onG = sidebar.outline()->visualRect(sidebar.row("G")).center();
    const auto data = sidebar.drag("A");
    QWidget* viewport = sidebar.outline()->viewport();
    // Enter, move and drop are sent in the order of a real drag, since the view works out the drop
    // place while the drag moves. They go to the viewport, where Qt delivers drag events for item
    // views.
    QDragEnterEvent enter(onG, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(onG, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(onG, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(pumpUntil([&] { return sidebar.childTitles(sidebar.row("G")) == QStringList{"H", "A"}; }))
        << sidebar.childTitles(sidebar.row("G")).join(", ").toStdString();
    EXPECT_EQ(sidebar.titles(), (QStringList{"B", "C", "G", "D"}));
}

// The shown album dropped into a collapsed folder: its row is hidden, so no row is selected; a click on another row
// shows that row's album instead of opening its title for editing.
// Each row is scrolled into view before it is clicked: the folders of earlier tests stand above this one's.
TEST_F(MainSidebarEditingTest, TheShownAlbumMovedIntoACollapsedFolderLeavesNoRowSelected)
{
    EditingSidebar sidebar;
    MainSidebarOutlineView* outline = sidebar.outline();
    outline->scrollTo(sidebar.row("A"));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(sidebar.row("A")).center());
    // The selected album is passed on by a delayed call, so the click alone does not guarantee
    // that it is shown yet.
    ASSERT_TRUE(pumpUntil([&] { return sidebar.shown && sidebar.shown->localizedTitle() == "A"; }));
    // G is closed before the drop so that A's new row comes to lie under a collapsed parent.
    // Closing it also shifts the rows below, so the drop position is worked out afterwards.
    outline->collapse(sidebar.row("G"));
    outline->scrollTo(sidebar.row("G"));
    const QPoint onG = outline->visualRect(sidebar.row("G")).center();
    const auto data = sidebar.drag("A");
    QDragEnterEvent enter(onG, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(outline->viewport(), &enter);
    QDragMoveEvent move(onG, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(outline->viewport(), &move);
    QDropEvent drop(onG, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(outline->viewport(), &drop);
    ASSERT_TRUE(pumpUntil([&] { return sidebar.titles() == QStringList{"B", "C", "G", "D"}; }))
        << sidebar.titles().join(", ").toStdString();
    // Lets delayed work that follows the change run first. A selection that came back late would
    // otherwise slip past the check below.
    pumpEvents(10);
    // The message is built only on failure, when at least one row is selected, so value(0) is a
    // valid index there.
    EXPECT_TRUE(outline->selectionModel()->selectedRows().isEmpty())
        << sidebar.item(outline->selectionModel()->selectedRows().value(0))->name().toStdString();
    EXPECT_EQ(sidebar.shown->localizedTitle(), "A") << "the viewer keeps the album";

    outline->scrollTo(sidebar.row("B"));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(sidebar.row("B")).center());
    EXPECT_TRUE(pumpUntil([&] { return sidebar.shown && sidebar.shown->localizedTitle() == "B"; }));
    // An editor might open a little after the click, so events are run before its absence is
    // checked.
    pumpEvents(10);
    EXPECT_FALSE(outline->viewport()->findChild<QLineEdit*>()) << "no title field opened";
}

// The index -1 means onto the folder itself. Photos cannot lie directly in a folder, so they go
// into a new album placed at index 0, ahead of A.
TEST_F(MainSidebarEditingTest, DroppingPhotosOnAFolderMakesAnUntitledAlbumAsItsFirstChild)
{
    EditingSidebar sidebar;
    const AssetList photos = libraryPhotos(2);
    ASSERT_EQ(photos.size(), 2u);
    const auto data = photoDrag(photos);
    ASSERT_TRUE(sidebar.model()->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, sidebar.folderIndex()));
    ASSERT_TRUE(sidebar.model()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, sidebar.folderIndex()));
    EXPECT_TRUE(pumpUntil([&] { return sidebar.titles().value(0) == "Untitled Album"; }))
        << sidebar.titles().join(", ").toStdString();
    const auto album = sidebar.item(sidebar.row("Untitled Album"))->value()->asAssetCollection();
    ASSERT_TRUE(album);
    QStringList inside;
    for (const PHAssetPtr& photo : PHAsset::fetchAssets(*album, PhotoLibraryManager::makeFetchOptions()))
        inside.append(photo->localIdentifier());
    // Comparing the lists checks the order of the photos too, not just that both are there.
    EXPECT_EQ(inside, PhotoLibraryManager::localIdentifiers(photos));
}

// The second drop brings three photos, one of them already in the album, so the count goes from 1
// to 3 and not to 4.
TEST_F(MainSidebarEditingTest, DroppingPhotosOnAnAlbumAddsOnlyTheMissingOnes)
{
    EditingSidebar sidebar;
    const AssetList photos = libraryPhotos(3);
    // The row's collection is read anew at each call, so the count follows the library changes
    // made by the drops.
    const auto albumOf = [&] { return sidebar.item(sidebar.row("B"))->value()->asAssetCollection(); };
    const auto count = [&] {
        return PHAsset::fetchAssets(*albumOf(), PhotoLibraryManager::makeFetchOptions()).count();
    };
    const auto first = photoDrag({photos[0]});
    ASSERT_TRUE(sidebar.model()->dropMimeData(first.get(), Qt::CopyAction, -1, 0, sidebar.row("B")));
    ASSERT_TRUE(pumpUntil([&] { return count() == 1; }));
    const auto all = photoDrag(photos);
    ASSERT_TRUE(sidebar.model()->dropMimeData(all.get(), Qt::CopyAction, -1, 0, sidebar.row("B")));
    EXPECT_TRUE(pumpUntil([&] { return count() == 3; }));
    // Everything is in the album already: refused, nothing changes.
    EXPECT_FALSE(sidebar.model()->dropMimeData(all.get(), Qt::CopyAction, -1, 0, sidebar.row("B")));
    // Gives a change started by mistake the time to show up before the count is read again.
    pumpEvents();
    EXPECT_EQ(count(), 3);
}

TEST_F(MainSidebarEditingTest, BadPhotoDropsAreRefused)
{
    EditingSidebar sidebar;
    const AssetList photos = libraryPhotos(1);
    const auto good = photoDrag(photos);
    QMimeData foreign;
    foreign.setText(QStringLiteral("hello"));
    QMimeData stale;
    // The type is the one used for photos, but the identifier names no photo in the library.
    stale.setData(QStringLiteral("Morvane.Asset"), QByteArray("00000000-0000-0000-0000-000000000000/L0/001"));
    QMimeData shared;
    // These photos do exist. They are refused for where they come from, unlike the stale ones.
    AssetPasteboard::write(PHAsset::fetchAssets(*sidebar.item(sidebar.find({"Shared Albums", "From a friend"}))
                                                     ->value()->asAssetCollection(),
                                                 PhotoLibraryManager::makeFetchOptions())
                               .allObjects(),
                           shared);
    struct Case {
        const char* name;
        const QMimeData* data;
        QModelIndex parent;
        int childIndex;
    };
    // Each case has one fault. The first three bring bad data to album A, which would take good
    // photos; the other five bring a good photo to a place that takes none. Index 1 in the folder
    // is a gap, and photos can only be dropped onto a row.
    const Case cases[] = {
        {"foreign data", &foreign, sidebar.row("A"), -1},
        {"photos that are gone", &stale, sidebar.row("A"), -1},
        {"photos of someone else's library", &shared, sidebar.row("A"), -1},
        {"between rows", good.get(), sidebar.folderIndex(), 1},
        {"onto Recents", good.get(), sidebar.find({"Photos", "Recents"}), -1},
        {"onto Library", good.get(), sidebar.find({"Photos", "Library"}), -1},
        {"onto a user smart album", good.get(), sidebar.find({"My Albums", "Favourites"}), -1},
        {"onto the root", good.get(), {}, -1},
    };
    for (const Case& c : cases) {
        // Both calls are made because the drop must not depend on the earlier question having been
        // asked.
        EXPECT_FALSE(sidebar.model()->canDropMimeData(c.data, Qt::CopyAction, c.childIndex, 0, c.parent)) << c.name;
        EXPECT_FALSE(sidebar.model()->dropMimeData(c.data, Qt::CopyAction, c.childIndex, 0, c.parent)) << c.name;
    }
    // A wrongly accepted drop would show up only after events have run, for example as an untitled
    // album at the top.
    pumpEvents();
    EXPECT_EQ(sidebar.titles(), (QStringList{"A", "B", "C", "G", "D"}));
}

// Qt's views delete a closed editor later, so after a rename an old hidden field may still be
// among the children. The visible one is the open one.
QLineEdit* visibleEditor(EditingSidebar& sidebar)
{
    for (QLineEdit* editor : sidebar.outline()->findChildren<QLineEdit*>(QStringLiteral("MainSidebarTitleEditor"))) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Opens the editor on the selected row through the rename action and commits the text with Return.
void renameSelected(EditingSidebar& sidebar, const QString& text)
{
    sidebar.controller->rename();
    QLineEdit* editor = visibleEditor(sidebar);
    // A failed ASSERT returns from this helper only, and the calling test goes on. It also
    // requires the helper to return void.
    ASSERT_TRUE(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    pumpEvents();
}

// Photos dragged from an album that takes them onto a smart album that refuses them: the sidebar draws no drop
// indicator any more, neither on the smart album nor left behind on the album.
TEST_F(MainSidebarEditingTest, APhotoDragOverARowThatRefusesItShowsNoDropIndicator)
{
    // Has its own tree because it needs a smart album beside an ordinary one. The predicate is
    // there just to make it a smart album; what it matches plays no part. It is committed before
    // the harness below loads the sidebar.
    struct Tree {
        QString title = uniqueName("Drop indicator folder");
        Tree()
        {
            TreeBuilder tree;
            const QString folder = tree.folder(title);
            tree.builder.addUserSmartAlbum(QStringLiteral("Refuses"),
                                           PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, 1).toJson(),
                                           folder);
            tree.album("Takes", folder);
            tree.commit();
        }
    } tree;
    SidebarHarness sidebar;
    MainSidebarOutlineView* outline = sidebar.outline();
    outline->expand(sidebar.find({"My Albums", tree.title}));
    const QModelIndex takes = sidebar.find({"My Albums", tree.title, "Takes"});
    const QModelIndex refuses = sidebar.find({"My Albums", tree.title, "Refuses"});
    ASSERT_TRUE(takes.isValid() && refuses.isValid());
    outline->scrollTo(takes);
    outline->scrollTo(refuses);
    // Scrolling and layout must be finished before the reference image is taken, or a later shift
    // of the rows would look like an indicator.
    pumpEvents();
    QWidget* viewport = outline->viewport();
    // The strip spans the whole viewport, because visualRect starts at the row's indentation and
    // an indicator may be drawn outside it.
    const QRect takesRow(0, outline->visualRect(takes).top(), viewport->width(), outline->visualRect(takes).height());
    const QImage before = viewport->grab(takesRow).toImage();
    const auto data = photoDrag(libraryPhotos(1));
    // Each call sends a fresh event, so the answer belongs to this row and is not left over from
    // the last one.
    const auto moveTo = [&](const QModelIndex& row) {
        QDragMoveEvent move(outline->visualRect(row).center(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        return move.isAccepted();
    };

    QDragEnterEvent enter(outline->visualRect(takes).center(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(moveTo(takes)) << "an album takes photos";
    EXPECT_TRUE(outline->showDropIndicator());
    EXPECT_TRUE(viewport->grab(takesRow).toImage() != before) << "the album's row shows where the photos would go";

    // The flag and the pixels are both checked: the flag tells that drawing is off, the image that
    // the old indicator was really painted over.
    EXPECT_FALSE(moveTo(refuses)) << "a smart album takes no photos";
    EXPECT_FALSE(outline->showDropIndicator());
    EXPECT_TRUE(viewport->grab(takesRow).toImage() == before) << "no indicator is left on the album's row";

    // The refusal must not last. Going back to the album turns the indicator on again, and leaving
    // the viewport then has to clear it.
    EXPECT_TRUE(moveTo(takes)) << "back over the album";
    EXPECT_TRUE(outline->showDropIndicator());
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    pumpEvents();
    EXPECT_TRUE(viewport->grab(takesRow).toImage() == before);
}

// C stands at index 2 and G at 3, and renaming does not move them, so the titles are read at those
// places. The first half takes the album's path through endEditing, the second the folder's.
TEST_F(MainSidebarEditingTest, RenamingInPlaceUsesTheUndoableRename)
{
    EditingSidebar sidebar;
    sidebar.outline()->selectionModel()->setCurrentIndex(sidebar.row("C"), QItemSelectionModel::ClearAndSelect);
    renameSelected(sidebar, QStringLiteral("Renamed C"));
    EXPECT_TRUE(pumpUntil([&] { return sidebar.titles().value(2) == "Renamed C"; }))
        << sidebar.titles().join(", ").toStdString();
    // The new title can be on show before its task has ended, so the task is waited for before
    // undo is called.
    ASSERT_TRUE(waitForNewestTask());
    sidebar.undoManager()->undo();
    EXPECT_TRUE(pumpUntil([&] { return sidebar.titles().value(2) == "C"; }));

    sidebar.outline()->selectionModel()->setCurrentIndex(sidebar.row("G"), QItemSelectionModel::ClearAndSelect);
    renameSelected(sidebar, QStringLiteral("Renamed G"));
    EXPECT_TRUE(pumpUntil([&] { return sidebar.titles().value(3) == "Renamed G"; }));
}

// An unchanged row alone would not prove much, since renaming B to B looks the same. That no
// library task was added and that undo is as before shows that no rename was started.
TEST_F(MainSidebarEditingTest, RenamingToEmptyOrTheSameTitleKeepsTheOldTitle)
{
    EditingSidebar sidebar;
    sidebar.outline()->selectionModel()->setCurrentIndex(sidebar.row("B"), QItemSelectionModel::ClearAndSelect);
    // Taken as a starting value instead of expecting zero, since the list may still hold the tasks
    // of earlier tests.
    const size_t tasks = PhotoLibraryTask::tasks().size();
    const bool couldUndo = sidebar.undoManager()->canUndo();
    for (const QString& text : {QString(), QStringLiteral("B")}) {
        renameSelected(sidebar, text);
        EXPECT_EQ(sidebar.row("B").data().toString(), "B");
    }
    EXPECT_EQ(PhotoLibraryTask::tasks().size(), tasks);
    EXPECT_EQ(sidebar.undoManager()->canUndo(), couldUndo);
}

TEST_F(MainSidebarEditingTest, ContextMenusOpenOnAlbumAndFolderRowsOnly)
{
    EditingSidebar sidebar;
    const auto menuAt = [&](const QModelIndex& index) {
        return sidebar.outline()->menuForEvent(sidebar.outline()->visualRect(index).center());
    };
    QMenu* albumMenu = menuAt(sidebar.row("C"));
    ASSERT_EQ(albumMenu, sidebar.controller->userAlbumItemMenu());
    // Asking for the menu also selects the row. The album is expected in the viewer straight away,
    // with no events pumped in between.
    EXPECT_EQ(sidebar.selectedItem(), sidebar.item(sidebar.row("C")));
    ASSERT_TRUE(sidebar.shown);
    EXPECT_EQ(sidebar.shown->localIdentifier(), sidebar.tree.c);
    EXPECT_EQ(menuAt(sidebar.row("G")), sidebar.controller->userFolderItemMenu());
    EXPECT_EQ(sidebar.selectedItem(), sidebar.item(sidebar.row("G")));
    // A group, the two built-in rows and a shared album: none of them is a collection the user can
    // edit, so no menu is given.
    for (const QStringList& row : {QStringList{"My Albums"}, QStringList{"Photos", "Recents"},
                                   QStringList{"Photos", "Library"}, QStringList{"Shared Albums", "Family"}})
        EXPECT_EQ(menuAt(sidebar.find(row)), nullptr) << row.join('/').toStdString();
    // The menus' Rename item starts editing the row.
    menuAt(sidebar.row("C"));
    // Both menus have an action of this name, so it is looked for under the album menu and not
    // under the outline.
    QAction* rename = sidebar.controller->userAlbumItemMenu()->findChild<QAction*>(QStringLiteral("rename"));
    ASSERT_TRUE(rename);
    rename->trigger();
    QLineEdit* editor = visibleEditor(sidebar);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "C");
}

} // namespace
