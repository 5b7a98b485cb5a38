/*
 * Drives a sidebar through the photo library, stored defaults and simulated permission states,
 * then checks its rows, selection, expansion and the album handed to the viewer. Tests that need
 * their own folders build and commit them first, then construct the harness, so the rows exist
 * when the sidebar is created. Library changes made afterwards arrive through the event loop,
 * which is why those tests pump events until the expected state appears. The harness exposes the
 * result as the currently shown collection and a count of handovers, and the count tells a
 * repeated handover from none. Defaults outlive a harness, which is how relaunches are simulated.
 */
#include "viewer/sidebar/tests/SidebarTestSupport.h"

#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/services/Gatewise.h"
#include "ui/base/MorvaneDefaults.h"
#include "viewer/sidebar/MainSidebarTree.h"

#include <QPushButton>

namespace {

class MainSidebarOutlineTest : public ::testing::Test {
protected:
    // Runs before each test body, so a harness built there does not pick up the selection or
    // expansion an earlier test stored. Tests that need stored state write it themselves after
    // this point.
    void SetUp() override { forgetSidebarState(); }
};

TEST_F(MainSidebarOutlineTest, ShowsTheDemoLibraryAndSelectsLibraryOnFirstLaunch)
{
    SidebarHarness sidebar;
    // An invalid index stands for the root. Only the first three titles are compared, so further
    // top-level rows would not fail the test.
    EXPECT_EQ(sidebar.childTitles({}).mid(0, 3), (QStringList{"Photos", "My Albums", "Shared Albums"}));
    EXPECT_EQ(sidebar.childTitles(sidebar.find({"Photos"})), (QStringList{"Library", "Recents"}));
    // Other tests add their own folders after the demo's rows.
    EXPECT_EQ(sidebar.childTitles(sidebar.find({"My Albums"})).mid(0, 4),
              (QStringList{"Travel", "Best of", "Newest first", "Favourites"}));
    EXPECT_EQ(sidebar.childTitles(sidebar.find({"My Albums", "Travel"})),
              (QStringList{"Europe", "Asia", "Africa", "Americas", "Oceania"}));
    EXPECT_EQ(sidebar.childTitles(sidebar.find({"My Albums", "Travel", "Americas"})), (QStringList{"North", "South"}));
    EXPECT_EQ(sidebar.childTitles(sidebar.find({"Shared Albums"})), (QStringList{"Family", "From a friend"}));

    // Groups are expanded and cannot be selected; the Library row is selected and shown.
    for (const QString group : {"Photos", "My Albums", "Shared Albums"}) {
        const QModelIndex index = sidebar.find({group});
        EXPECT_TRUE(sidebar.outline()->isExpanded(index)) << group.toStdString();
        // The index is found by the visible title; the flag test proves that a click or key press
        // cannot make a group the current selection.
        EXPECT_FALSE(sidebar.model()->flags(index) & Qt::ItemIsSelectable) << group.toStdString();
    }
    EXPECT_EQ(sidebar.selectedItem(), sidebar.item(sidebar.find({"Photos", "Library"})));
    ASSERT_TRUE(sidebar.shown);
    EXPECT_EQ(sidebar.shown->assetCollectionSubtype(), PHAssetCollectionSubtype::SmartAlbumGeneric);
    // The stored path starts with "Photos" even though that group's own row has no path.
    EXPECT_EQ(MorvaneDefaults::standard().selectedCollectionIdentifiers(), (QStringList{"Photos", "Library"}));
    // The expanded groups are remembered (the Photos group has no path).
    QList<QStringList> expanded;
    // When nothing is stored, the fallback is an empty list, so the comparison below fails with a
    // readable difference instead of reading an empty optional.
    for (const QVariant& path : UserDefaults::standard().arrayForKey(MainSidebarStrings::expandedItemsKey()).value_or(QVariantList()))
        expanded.append(path.toStringList());
    // The comparison covers order and completeness: a folder such as Travel showing up here would
    // mean it had been expanded too.
    EXPECT_EQ(expanded, (QList<QStringList>{{"UserAlbums"}, {"SharedAlbums"}}));
}

TEST_F(MainSidebarOutlineTest, EachKindOfCollectionHasItsSymbol)
{
    SidebarHarness sidebar;
    struct Case {
        QStringList row;
        QString symbol;
        QString description;
    };
    // An empty symbol means the row names none, as for ordinary and shared albums; a role without
    // data also converts to an empty string and passes. A folder has its own symbol but shares the
    // "Smart Album" description.
    const Case cases[] = {
        {{"Photos", "Library"}, "photo.on.rectangle", "Library Album"},
        {{"Photos", "Recents"}, "clock", "Recents Album"},
        {{"My Albums", "Favourites"}, "gearshape", "Smart Album"},
        {{"My Albums", "Travel"}, "folder", "Smart Album"},
        {{"My Albums", "Best of"}, "", "Album"},
        {{"Shared Albums", "Family"}, "", "Album"},
    };
    for (const Case& c : cases) {
        const QModelIndex index = sidebar.find(c.row);
        // A missing row ends the whole test here, because an invalid index would return empty data
        // and could falsely match the cases that expect no symbol.
        ASSERT_TRUE(index.isValid()) << c.row.join('/').toStdString();
        EXPECT_EQ(index.data(MainSidebarModel::SymbolRole).toString(), c.symbol) << c.row.join('/').toStdString();
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), c.description) << c.row.join('/').toStdString();
    }
}

TEST_F(MainSidebarOutlineTest, ItemPathsNameRowsAcrossLaunches)
{
    SidebarHarness sidebar;
    const auto& top = *sidebar.controller->topLevelItems();
    MainSidebarItem* north = sidebar.item(sidebar.find({"My Albums", "Travel", "Americas", "North"}));
    const auto path = MainSidebarTree::itemPath(north);
    // The path is optional, so it must be checked before the lines below dereference it.
    ASSERT_TRUE(path);
    // One entry per level: the group, Travel, Americas, North. The first is the fixed key
    // "UserAlbums", not the displayed title "My Albums".
    ASSERT_EQ(path->size(), 4);
    EXPECT_EQ(path->first(), "UserAlbums");
    // Resolving the path must lead back to the very same item object, not merely to one with an
    // equal title.
    EXPECT_EQ(MainSidebarTree::itemForPath(top, *path), north);
    EXPECT_EQ(MainSidebarTree::itemPath(sidebar.item(sidebar.find({"Photos", "Recents"}))),
              (QStringList{"Photos", "Recents"}));
    // The Photos group is a plain list row: it has no path.
    EXPECT_FALSE(MainSidebarTree::itemPath(sidebar.item(sidebar.find({"Photos"}))));
    // The three cases fail at different depths: no entries at all, an unknown group, and a known
    // group with an unknown identifier below it. Each must give null, not the nearest ancestor.
    for (const QStringList& broken : {QStringList{}, QStringList{"Nowhere"}, QStringList{"UserAlbums", "gone/L0/040"}})
        EXPECT_EQ(MainSidebarTree::itemForPath(top, broken), nullptr) << broken.join('/').toStdString();
}

TEST_F(MainSidebarOutlineTest, ALibraryChangeKeepsSelectionAndExpansion)
{
    const QString folderTitle = uniqueName("Change folder");
    TreeBuilder tree;
    const QString folder = tree.folder(folderTitle);
    tree.album("Keep", folder);
    // The identifier is kept because the title is about to change and could no longer locate the
    // album.
    const QString renamed = tree.album("Old name", folder);
    const QString removed = tree.album("Going", folder);
    const QString inner = tree.folder("Inner", folder);
    tree.album("Deep", inner);
    tree.commit();

    SidebarHarness sidebar;
    const QModelIndex folderIndex = sidebar.find({"My Albums", folderTitle});
    sidebar.outline()->expand(folderIndex);
    sidebar.outline()->expand(sidebar.find({"My Albums", folderTitle, "Inner"}));
    // A persistent index follows its row when siblings are inserted or removed. "Keep" starts as
    // the first child and ends up second, after "Added", so a plain index could point at the wrong
    // row.
    const QPersistentModelIndex keep = sidebar.find({"My Albums", folderTitle, "Keep"});
    sidebar.outline()->selectionModel()->setCurrentIndex(keep, QItemSelectionModel::ClearAndSelect);
    MainSidebarItem* keepItem = sidebar.item(keep);
    MainSidebarItem* innerItem = sidebar.item(sidebar.find({"My Albums", folderTitle, "Inner"}));
    ASSERT_TRUE(sidebar.shown);
    // Taken after the selection above has handed its album over, so only handovers caused by the
    // library changes count.
    const int pushes = sidebar.pushes;

    const auto folderObject = PHCollectionList::fetchCollectionLists({folder}, PhotoLibraryManager::makeFetchOptions()).firstObject();
    const auto options = PhotoLibraryManager::makeFetchOptions();
    PhotoLibraryManager::createAlbumWithAssets(libraryPhotos(1), QStringLiteral("Added"), folderObject);
    PhotoLibraryManager::renameAlbum(QStringLiteral("New name"),
                                     PHAssetCollection::fetchAssetCollections({renamed}, options).firstObject());
    PhotoLibraryManager::deleteAlbum(PHAssetCollection::fetchAssetCollections({removed}, options).firstObject());
    // The created album comes first, the renamed one keeps its place, the deleted one is gone and
    // the nested folder stays last.
    const QStringList expected{"Added", "Keep", "New name", "Inner"};
    // Waits for the final list rather than for one notification, since the three changes need not
    // become visible together.
    EXPECT_TRUE(pumpUntil([&] { return sidebar.childTitles(folderIndex) == expected; }))
        << sidebar.childTitles(folderIndex).join(", ").toStdString();

    // The same row objects, still selected and expanded; the viewer was not handed the album again.
    EXPECT_TRUE(keep.isValid());
    EXPECT_EQ(sidebar.item(keep), keepItem);
    EXPECT_EQ(sidebar.selectedItem(), keepItem);
    EXPECT_EQ(sidebar.item(sidebar.find({"My Albums", folderTitle, "Inner"})), innerItem);
    EXPECT_TRUE(sidebar.outline()->isExpanded(folderIndex));
    EXPECT_TRUE(sidebar.outline()->isExpanded(sidebar.find({"My Albums", folderTitle, "Inner"})));
    // The delayed re-push runs, finds the same album shown and hands nothing over.
    EXPECT_TRUE(pumpUntil([&] { return !sidebar.controller->pendingSelection(); }));
    // One more round of events lets a late handover arrive before the count is compared.
    pumpEvents();
    EXPECT_EQ(sidebar.pushes, pushes);
}

// The shown album's row lies inside a collapsed folder while another row is selected: a change in that folder leaves
// a re-push pending (no row to select), which after its delay finds the same album still shown and hands nothing over.
TEST_F(MainSidebarOutlineTest, TheDelayedRePushHandsNothingOverWhileTheSameAlbumIsShown)
{
    const QString folderTitle = uniqueName("Folded folder");
    TreeBuilder tree;
    const QString folder = tree.folder(folderTitle);
    const QString album = tree.album("Folded away", folder);
    tree.commit();
    SidebarHarness sidebar;
    const QModelIndex folderIndex = sidebar.find({"My Albums", folderTitle});
    sidebar.outline()->expand(folderIndex);
    MainSidebarItem* albumItem = sidebar.item(sidebar.find({"My Albums", folderTitle, "Folded away"}));
    // Both pointers are checked because the item's value is dereferenced further down.
    ASSERT_TRUE(albumItem && albumItem->value());
    sidebar.outline()->collapse(folderIndex);
    sidebar.outline()->selectionModel()->setCurrentIndex(sidebar.find({"Photos", "Library"}),
                                                         QItemSelectionModel::ClearAndSelect);
    // Lets the effects of selecting Library settle first, so they cannot overwrite the shown album
    // set by hand next.
    pumpEvents();
    // Assigned directly, without a selection, so the shown album and the selected row deliberately
    // disagree. The count is read afterwards and leaves out the Library handover.
    sidebar.shown = albumItem->value()->asAssetCollection(); // the window shows the folded-away album
    ASSERT_TRUE(sidebar.shown);
    const int pushes = sidebar.pushes;

    PhotoLibraryManager::renameAlbum(
        QStringLiteral("Folded away, renamed"),
        PHAssetCollection::fetchAssetCollections({album}, PhotoLibraryManager::makeFetchOptions()).firstObject());
    // Waiting for the pending state first is essential: before the change arrives nothing is
    // pending, so the next wait would succeed at once without the re-push having run.
    ASSERT_TRUE(pumpUntil([&] { return sidebar.controller->pendingSelection() != nullptr; }))
        << "the change leaves a re-push pending";
    EXPECT_TRUE(pumpUntil([&] { return !sidebar.controller->pendingSelection(); })) << "the re-push ran";
    pumpEvents();
    EXPECT_EQ(sidebar.pushes, pushes);
}

TEST_F(MainSidebarOutlineTest, AChangedAlbumOrderHandsTheAlbumOverAgain)
{
    const QString folderTitle = uniqueName("Order folder");
    TreeBuilder tree;
    const QString folder = tree.folder(folderTitle);
    const QString album = tree.album("Sorted", folder);
    tree.commit();
    SidebarHarness sidebar;
    sidebar.outline()->expand(sidebar.find({"My Albums", folderTitle}));
    sidebar.outline()->selectionModel()->setCurrentIndex(sidebar.find({"My Albums", folderTitle, "Sorted"}),
                                                         QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(sidebar.shown);
    // Zero is the starting key, so the later match with CreationDate can only come from the change
    // made below.
    ASSERT_EQ(sidebar.shown->customSortKey(), 0u);
    const int pushes = sidebar.pushes;
    PhotoLibraryManager::setAlbumSortOrder(PHAlbumSortKey::CreationDate, false, sidebar.shown);
    // The shown collection is read anew on each attempt, so the wait ends once the one held by the
    // harness carries the new key.
    EXPECT_TRUE(pumpUntil([&] { return sidebar.shown->customSortKey() == PHAlbumSortKey::CreationDate; }));
    // Exactly one more handover, unlike a rename, which leaves the count unchanged.
    EXPECT_EQ(sidebar.pushes, pushes + 1);
    EXPECT_EQ(sidebar.shown->localIdentifier(), album);
}

TEST_F(MainSidebarOutlineTest, RelaunchRestoresTheSelectedAlbumAndExpandedFolders)
{
    const QString folderTitle = uniqueName("Relaunch folder");
    TreeBuilder tree;
    const QString folder = tree.folder(folderTitle);
    const QString inner = tree.folder("Inner", folder);
    const QString album = tree.album("Chosen", inner);
    tree.commit();
    {
        // The inner scope destroys the first sidebar before the second is built, so the second can
        // only learn the state from what was stored.
        SidebarHarness first;
        first.outline()->expand(first.find({"My Albums", folderTitle}));
        first.outline()->expand(first.find({"My Albums", folderTitle, "Inner"}));
        first.outline()->selectionModel()->setCurrentIndex(first.find({"My Albums", folderTitle, "Inner", "Chosen"}),
                                                           QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(first.shown);
        EXPECT_EQ(first.shown->localIdentifier(), album);
    }
    SidebarHarness second;
    EXPECT_TRUE(second.outline()->isExpanded(second.find({"My Albums", folderTitle})));
    EXPECT_TRUE(second.outline()->isExpanded(second.find({"My Albums", folderTitle, "Inner"})));
    EXPECT_EQ(second.selectedItem(), second.item(second.find({"My Albums", folderTitle, "Inner", "Chosen"})));
    ASSERT_TRUE(second.shown);
    EXPECT_EQ(second.shown->localIdentifier(), album);
    // Below the group key the path holds local identifiers rather than titles, one for each folder
    // down to the album.
    EXPECT_EQ(MorvaneDefaults::standard().selectedCollectionIdentifiers(),
              (QStringList{"UserAlbums", folder, inner, album}));
}

TEST_F(MainSidebarOutlineTest, ARowInsideACollapsedFolderIsNotSelectedAtLaunch)
{
    const QString folderTitle = uniqueName("Collapsed folder");
    TreeBuilder tree;
    const QString folder = tree.folder(folderTitle);
    const QString album = tree.album("Hidden", folder);
    tree.commit();
    // Only the selection is stored. Nothing records the folder as expanded, so the path is valid
    // but its row is hidden at launch.
    MorvaneDefaults::standard().setSelectedCollectionIdentifiers(QStringList{"UserAlbums", folder, album});
    SidebarHarness sidebar;
    // A valid path to a hidden row leaves nothing selected; there is no fallback to Library, as
    // there is for a path that cannot be resolved.
    EXPECT_EQ(sidebar.selectedItem(), nullptr);
    EXPECT_FALSE(sidebar.shown);
}

TEST_F(MainSidebarOutlineTest, BrokenStoredStateIsIgnored)
{
    // The values are held as variants so that wrongly typed data can be stored, such as numbers in
    // place of strings or text in place of a list.
    struct Case {
        const char* name;
        QVariant selected;
        QVariant expanded;
    };
    const Case cases[] = {
        {"numbers", QVariantList{1, 2}, QVariantList{QVariantList{1}}},
        {"unknown path", QStringList{"UserAlbums", "nothing/L0/001"}, QVariant(QStringLiteral("text"))},
        {"empty", QStringList{}, QVariantList{QVariantList{}, QStringList{"Nowhere"}}},
    };
    for (const Case& c : cases) {
        // Both keys are overwritten in each round because SetUp runs once per test, not per case,
        // and the previous round's sidebar may have stored its own state.
        UserDefaults::standard().setObject(c.selected, QStringLiteral("selectedCollectionIdentifiers"));
        UserDefaults::standard().setObject(c.expanded, MainSidebarStrings::expandedItemsKey());
        SidebarHarness sidebar;
        EXPECT_EQ(sidebar.selectedItem(), sidebar.item(sidebar.find({"Photos", "Library"}))) << c.name;
    }
}

TEST_F(MainSidebarOutlineTest, SelectingAFolderClearsTheViewerAndTheStoredPath)
{
    SidebarHarness sidebar;
    // Library is shown at first, which makes the empty result below a real change.
    ASSERT_TRUE(sidebar.shown);
    sidebar.outline()->selectionModel()->setCurrentIndex(sidebar.find({"My Albums", "Travel"}),
                                                         QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(sidebar.shown);
    // The stored path is removed altogether, not replaced by the folder's path.
    EXPECT_FALSE(MorvaneDefaults::standard().selectedCollectionIdentifiers());
}

TEST_F(MainSidebarOutlineTest, WithoutAccessOnlyThePlaceholderShows)
{
    QStringList asked;
    // The callback captures a local list by reference, so it has to be unregistered before this
    // test returns.
    Gatewise::setPresenterForTesting([&asked](const QString& panel) { asked.append(panel); });
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus::Denied);
    SidebarHarness sidebar;
    // Both overrides are undone straight after construction and ahead of the first assertion that
    // could return early, so a failure cannot leak denied access into later tests. Everything
    // checked below was therefore settled while the sidebar was being built.
    PHPhotoLibrary::setAuthorizationStatusForTesting(std::nullopt);
    Gatewise::setPresenterForTesting(nullptr);

    ASSERT_EQ(sidebar.model()->rowCount(), 1);
    const QModelIndex row = sidebar.model()->index(0, 0);
    EXPECT_EQ(MainSidebarModel::RowKind(row.data(MainSidebarModel::RowKindRole).toInt()),
              MainSidebarModel::RowKind::Privacy);
    EXPECT_FALSE(sidebar.model()->flags(row) & Qt::ItemIsSelectable);
    EXPECT_FALSE(sidebar.model()->hasChildren(row));
    // Comparing the whole list also proves that the panel was requested just once.
    EXPECT_EQ(asked, QStringList{GatewisePrivacyPhotos});
    EXPECT_FALSE(sidebar.shown);
    // The placeholder is made of real widgets inside the outline, looked up by object name at any
    // depth.
    auto* button = sidebar.outline()->findChild<QPushButton*>(QStringLiteral("openPrivacyPreferences"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(sidebar.outline()->findChild<QWidget*>(QStringLiteral("PrivacyCell")));
}

} // namespace
