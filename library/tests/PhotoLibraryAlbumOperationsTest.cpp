/*
 * Tests the operations on albums and folders: moving photos, sorting, renaming, deleting, creating
 * and moving albums among folders. Scenario functions build their own album or folder and return
 * what to run and how to recognise the state before and after it; changeUndoRedo takes them
 * through change, undo and redo. Two further tables cover where moved photos and albums land, and
 * single tests cover refused moves, skipped undos and creation at the top level. State is read
 * back from the library by fetching again. Since all tests share one library, checks stay within a
 * test's own folder or use unique titles.
 */
#include "library/tests/OperationTable.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHCollectionList.h"

#include <gtest/gtest.h>

namespace {

// Without a parent the builder gets an empty identifier and the folder goes to the top level. The
// folder is fetched after the commit, so callers get the object as the library has it.
PHCollectionListPtr addFolder(const QString& title, const PHCollectionListPtr& parent = nullptr)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString id = builder.addFolder(title, parent ? parent->localIdentifier() : QString());
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return PHCollectionList::fetchCollectionLists({id}, PhotoLibraryManager::makeFetchOptions()).firstObject();
}

// The folder must not be null. The builder puts a new album after its siblings, so the order of
// these calls is the order the tests expect, whereas the create operation under test puts its
// album first.
PHAssetCollectionPtr addAlbumIn(const PHCollectionListPtr& folder, const QString& title, const AssetList& photos = {})
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString id = builder.addAlbum(title, PhotoLibraryManager::localIdentifiers(photos), folder->localIdentifier());
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return PHAssetCollection::fetchAssetCollections({id}, PhotoLibraryManager::makeFetchOptions()).firstObject();
}

// A null folder stands for the top level. That level holds albums and folders of other tests too,
// so callers check its first title or look for one title there, never the whole list. An untitled
// child yields an empty string and so keeps its place in the list.
QStringList childTitles(const PHCollectionListPtr& folder)
{
    QStringList titles;
    const auto options = PhotoLibraryManager::makeFetchOptions();
    const auto children = folder ? PHCollection::fetchCollectionsInCollectionList(*folder, options)
                                 : PHCollectionList::fetchTopLevelUserCollections(options);
    for (const PHCollectionPtr& child : children)
        titles.append(child->localizedTitle().value_or(QString()));
    return titles;
}

// Reads the title and sort settings from a new fetch instead of from the handle taken before the
// change. Null when the album is no longer found, so the callers that dereference it need an album
// that still exists.
PHAssetCollectionPtr refetched(const PHAssetCollectionPtr& album)
{
    const auto found = PhotoLibraryManager::refetchAssetCollections({album});
    return found.empty() ? nullptr : found.front();
}

// Turns an order written as positions in the photo list into identifiers to compare with
// albumContents: {1, 0} is the second photo's identifier, then the first's. Positions are not
// checked and must lie within the list.
QStringList ids(const AssetList& photos, const std::vector<int>& order)
{
    QStringList list;
    for (int i : order)
        list.append(photos[size_t(i)]->localIdentifier());
    return list;
}

// Moves the first of four photos behind the last. The target 4 is a gap counted in the order
// before the move. The lambdas run after this function has returned, so here and in the other
// scenarios they capture by value.
Scenario moveAssets()
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(4);
    const auto album = ManagedLibrary::instance().addAlbum(unique(QStringLiteral("Order")), photos);
    return {[=](UndoManager* um) { PhotoLibraryManager::moveAssets({0}, album, photos, 4, um); },
            [=] { return albumContents(album) == ids(photos, {1, 2, 3, 0}); },
            [=] { return albumContents(album) == ids(photos, {0, 1, 2, 3}); }};
}

// A new album starts out with manual order, ascending. The operation changes both the key and the
// direction, so undo has to restore both.
Scenario setAlbumSortOrder()
{
    const auto album = ManagedLibrary::instance().addAlbum(unique(QStringLiteral("Sorted")));
    return {[=](UndoManager* um) { PhotoLibraryManager::setAlbumSortOrder(PHAlbumSortKey::Title, false, album, um); },
            [=] { const auto a = refetched(album); return a->customSortKey() == PHAlbumSortKey::Title && !a->customSortAscending(); },
            [=] { const auto a = refetched(album); return a->customSortKey() == PHAlbumSortKey::Manual && a->customSortAscending(); }};
}

Scenario renameAlbum()
{
    const QString before = unique(QStringLiteral("Named"));
    const QString after = unique(QStringLiteral("Renamed"));
    const auto album = ManagedLibrary::instance().addAlbum(before);
    return {[=](UndoManager* um) { PhotoLibraryManager::renameAlbum(after, album, um); },
            [=] { return refetched(album)->localizedTitle() == after; },
            [=] { return refetched(album)->localizedTitle() == before; }};
}

// The folder sits alone in a parent made for this test, so the parent's complete list of titles
// can be compared.
Scenario renameFolder()
{
    const QString before = unique(QStringLiteral("Folder"));
    const QString after = unique(QStringLiteral("Refoldered"));
    const auto parent = addFolder(unique(QStringLiteral("Parent")));
    const auto folder = addFolder(before, parent);
    return {[=](UndoManager* um) { PhotoLibraryManager::renameFolder(after, folder, um); },
            [=] { return childTitles(parent) == QStringList{after}; },
            [=] { return childTitles(parent) == QStringList{before}; }};
}

Scenario deleteAlbumInFolder()
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(2);
    const auto folder = addFolder(unique(QStringLiteral("Holder")));
    // The photos go in reversed, so an undo that brought them back in the order they were added
    // would be noticed.
    const auto album = addAlbumIn(folder, QStringLiteral("Doomed"), {photos[1], photos[0]});
    addAlbumIn(folder, QStringLiteral("Later"));
    // Finds the album by its place in the folder, because the captured handle names the deleted
    // album and undo makes a new one. The same check must also hold before the deletion, as
    // changeUndoRedo asserts the original state first.
    const auto restoredRight = [=] {
        const auto children = PHCollection::fetchCollectionsInCollectionList(*folder, PhotoLibraryManager::makeFetchOptions());
        if (childTitles(folder) != QStringList{QStringLiteral("Doomed"), QStringLiteral("Later")})
            return false;
        return albumContents(children.firstObject()->asAssetCollection()) == ids(photos, {1, 0});
    };
    // Undone, a new album with the title and photos is the folder's first child.
    return {[=](UndoManager* um) { PhotoLibraryManager::deleteAlbum(album, um); },
            [=] { return childTitles(folder) == QStringList{QStringLiteral("Later")}; },
            restoredRight};
}

// No title is passed, so the new album is called "Untitled Album", and it has to come before the
// existing one with its photos in the order given.
Scenario createAlbumInFolder()
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(2);
    const auto folder = addFolder(unique(QStringLiteral("Receiver")));
    addAlbumIn(folder, QStringLiteral("Existing"));
    return {[=](UndoManager* um) { PhotoLibraryManager::createAlbumWithAssets({photos[1], photos[0]}, std::nullopt, folder, um); },
            [=] {
                const auto children = PHCollection::fetchCollectionsInCollectionList(*folder, PhotoLibraryManager::makeFetchOptions());
                // The titles are compared first; the photos are looked at only once the folder
                // shows the new album in front.
                return childTitles(folder) == QStringList{QStringLiteral("Untitled Album"), QStringLiteral("Existing")} &&
                       albumContents(children.firstObject()->asAssetCollection()) == ids(photos, {1, 0});
            },
            [=] { return childTitles(folder) == QStringList{QStringLiteral("Existing")}; }};
}

// Moves the second album of one folder between the two albums of another. Undo has to do both
// halves: take it out of the target and put it back behind "Stays".
Scenario reparentIntoFolder()
{
    const auto from = addFolder(unique(QStringLiteral("From")));
    const auto to = addFolder(unique(QStringLiteral("To")));
    addAlbumIn(from, QStringLiteral("Stays"));
    const auto moving = addAlbumIn(from, QStringLiteral("Moves"));
    addAlbumIn(to, QStringLiteral("T0"));
    addAlbumIn(to, QStringLiteral("T1"));
    return {[=](UndoManager* um) {
                // Fetched when the operation runs, as the target index 1 refers to this list: gap
                // 1 lies between T0 and T1.
                const auto children = PHCollection::fetchCollectionsInCollectionList(*to, PhotoLibraryManager::makeFetchOptions());
                PhotoLibraryManager::reparentCollection(moving, from, std::nullopt, to, children, std::nullopt, 1, um);
            },
            [=] { return childTitles(from) == QStringList{QStringLiteral("Stays")} &&
                         childTitles(to) == QStringList({QStringLiteral("T0"), QStringLiteral("Moves"), QStringLiteral("T1")}); },
            [=] { return childTitles(from) == QStringList({QStringLiteral("Stays"), QStringLiteral("Moves")}) &&
                         childTitles(to) == QStringList({QStringLiteral("T0"), QStringLiteral("T1")}); }};
}

// Moves the last of four albums to the front, so undo is a move down to the end. Plain letters do
// as titles, because the folder belongs to this test alone.
Scenario moveCollection()
{
    const auto folder = addFolder(unique(QStringLiteral("Siblings")));
    for (const char* title : {"A", "B", "C", "D"})
        addAlbumIn(folder, QString::fromUtf8(title));
    const auto d = PHCollection::fetchCollectionsInCollectionList(*folder, PhotoLibraryManager::makeFetchOptions()).objectAt(3);
    return {[=](UndoManager* um) { PhotoLibraryManager::moveCollection(d, folder, 0, std::nullopt, um); },
            [=] { return childTitles(folder) == QStringList({"D", "A", "B", "C"}); },
            [=] { return childTitles(folder) == QStringList({"A", "B", "C", "D"}); }};
}

// The second text is the name the undo manager must show after the change, after undo and after
// redo. The scenario functions are merely listed here and run inside the tests, when the library
// exists.
const OperationCase cases[] = {
    {"MoveAssets", "Reorder Photos", moveAssets},
    {"SetAlbumSortOrder", "Sort Photos", setAlbumSortOrder},
    {"RenameAlbum", "Rename Album", renameAlbum},
    {"RenameFolder", "Rename Folder", renameFolder},
    {"DeleteAlbumInAFolder", "Delete Album", deleteAlbumInFolder},
    {"CreateAlbumInAFolder", "Create Album", createAlbumInFolder},
    {"ReparentIntoAFolder", "Move Album", reparentIntoFolder},
    {"MoveCollection", "Move Album", moveCollection},
};

class AlbumOperationTest : public ::testing::TestWithParam<OperationCase> { };

TEST_P(AlbumOperationTest, ChangesUndoesAndRedoesUnderItsActionName) { changeUndoRedo(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Albums, AlbumOperationTest, ::testing::ValuesIn(cases), caseName);

// Moves within an album's manual order: where the photos land, and that one undo puts everything back.
struct MoveCase {
    const char* name;
    std::set<int> indexes;
    // The gap to drop into, counted in the order before anything is taken out: 0 is the start and
    // 5 the end of a five-photo album.
    int target;
    // The resulting order, written as positions in the original one.
    std::vector<int> expected;
};

class MoveAssetsTest : public ::testing::TestWithParam<MoveCase> { };

// Moves photos, undoes and redoes, following the album's sort key as well as its order. The sort
// key is set to something other than a new album's before the move, so that undo can be seen to
// bring back the earlier key and not a default.
TEST_P(MoveAssetsTest, LandsWhereDroppedAndUndoRestoresTheOrderAndSortKey)
{
    const MoveCase& c = GetParam();
    const AssetList photos = ManagedLibrary::instance().addPhotos(5);
    const auto album = ManagedLibrary::instance().addAlbum(unique(QStringLiteral("Moves")), photos);
    ASSERT_TRUE(ManagedLibrary::instance().library()->performChangesAndWait([&] {
        PHAssetCollectionChangeRequest::changeRequest(*album)->setCustomSortKey(PHAlbumSortKey::ReversibleManual);
    }));
    UndoManager undoManager;
    // The completion keeps a pointer to this object, so it has to stay alive until the completion
    // has run.
    Outcome outcome;
    PhotoLibraryManager::moveAssets(c.indexes, album, photos, c.target, &undoManager, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    ASSERT_TRUE(outcome.success) << outcome.error.toString().toStdString();
    EXPECT_EQ(albumContents(album), ids(photos, c.expected));

    undoManager.undo();
    EXPECT_TRUE(pumpUntil([&] { return albumContents(album) == ids(photos, {0, 1, 2, 3, 4}); }));
    // The restored order can show before the undo's own completion has run, and a redo issued in
    // between would be dropped.
    ASSERT_TRUE(waitForNewestTask());
    EXPECT_EQ(refetched(album)->customSortKey(), PHAlbumSortKey::ReversibleManual);
    undoManager.redo();
    EXPECT_TRUE(pumpUntil([&] { return albumContents(album) == ids(photos, c.expected); }));
}

// The moved photos are taken out and put in front of the photo that stood at the target, in their
// old relative order. Moving {1} to 3 puts photo 1 before photo 3: 0, 2, 1, 3, 4. Moving {0, 4} to
// 2 puts both before photo 2: 1, 0, 4, 2, 3. Index 9 does not exist and is passed over, while
// photo 1 still moves.
INSTANTIATE_TEST_SUITE_P(Albums, MoveAssetsTest,
                         ::testing::Values(MoveCase{"OneToTheStart", {3}, 0, {3, 0, 1, 2, 4}},
                                           MoveCase{"OneUp", {3}, 1, {0, 3, 1, 2, 4}},
                                           MoveCase{"OneDown", {1}, 3, {0, 2, 1, 3, 4}},
                                           MoveCase{"OneToTheEnd", {1}, 5, {0, 2, 3, 4, 1}},
                                           MoveCase{"SeveralToTheEnd", {0, 2}, 5, {1, 3, 4, 0, 2}},
                                           MoveCase{"SeveralToTheStart", {2, 4}, 0, {2, 4, 0, 1, 3}},
                                           MoveCase{"SeveralAroundTheTarget", {0, 4}, 2, {1, 0, 4, 2, 3}},
                                           MoveCase{"OutOfRangeIndexesAreLeftOut", {1, 9}, 0, {1, 0, 2, 3, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

// After the reorder another photo joins the album, so the contents are no longer those the reorder
// left behind. Undo must then leave the album alone and keep the reorder on offer under its name.
TEST(MoveAssets, AnUndoAfterTheAlbumChangedLeavesItAndOffersTheReorderAgain)
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(3);
    const AssetList extra = ManagedLibrary::instance().addPhotos(1);
    const auto album = ManagedLibrary::instance().addAlbum(unique(QStringLiteral("Changed")), photos);
    UndoManager undoManager;
    Outcome outcome;
    PhotoLibraryManager::moveAssets({0}, album, photos, 3, &undoManager, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    ASSERT_TRUE(ManagedLibrary::instance().library()->performChangesAndWait(
        [&] { PHAssetCollectionChangeRequest::changeRequest(*album)->addAssets(extra); }));
    const QStringList changed = albumContents(album);

    undoManager.undo();
    // Nothing is expected to change, so there is no condition to wait for; running the event loop
    // for a while gives a wrong change the chance to show.
    pumpEvents(10);
    EXPECT_EQ(albumContents(album), changed);
    EXPECT_TRUE(undoManager.canUndo());
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Reorder Photos"));
}

// Moves among siblings and their undo, both ways (a move up is undone to its old place too).
struct SiblingCase {
    const char* name;
    int from;
    // A gap among the siblings before the move, as for photos; a target past the end means the
    // end.
    int target;
    std::vector<const char*> expected;
};

class MoveCollectionTest : public ::testing::TestWithParam<SiblingCase> { };

// Builds the row A, B, C, D, moves one album and undoes it. The order is read as soon as the
// completion has been called, while the undo is polled for because it reports no completion to the
// test.
TEST_P(MoveCollectionTest, MovesAndUndoPutsItBack)
{
    const SiblingCase& c = GetParam();
    const auto folder = addFolder(unique(QStringLiteral("Row")));
    for (const char* title : {"A", "B", "C", "D"})
        addAlbumIn(folder, QString::fromUtf8(title));
    const auto moving = PHCollection::fetchCollectionsInCollectionList(*folder, PhotoLibraryManager::makeFetchOptions()).objectAt(c.from);
    UndoManager undoManager;
    Outcome outcome;
    PhotoLibraryManager::moveCollection(moving, folder, c.target, std::nullopt, &undoManager, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    QStringList expected;
    for (const char* title : c.expected)
        expected.append(QString::fromUtf8(title));
    EXPECT_EQ(childTitles(folder), expected);
    undoManager.undo();
    EXPECT_TRUE(pumpUntil([&] { return childTitles(folder) == QStringList({"A", "B", "C", "D"}); }))
        << childTitles(folder).join(QLatin1Char(',')).toStdString();
}

// From 1 to 3, B lands before D and gives A, C, B, D. From 2 to 1, C lands before B and gives the
// same row, but undo has to move the album the opposite way in the two cases. Target 9 puts A
// last.
INSTANTIATE_TEST_SUITE_P(Albums, MoveCollectionTest,
                         ::testing::Values(SiblingCase{"SecondDown", 1, 3, {"A", "C", "B", "D"}},
                                           SiblingCase{"FourthToTheTop", 3, 0, {"D", "A", "B", "C"}},
                                           SiblingCase{"ThirdUpOne", 2, 1, {"A", "C", "B", "D"}},
                                           SiblingCase{"PastTheEnd", 0, 9, {"B", "C", "D", "A"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries to move a top-level folder into its own child. The change must fail, leave both folders
// where they were and offer no undo.
TEST(ReparentCollection, AFolderIsNeverMovedIntoItsOwnSubfolder)
{
    const auto outer = addFolder(unique(QStringLiteral("Outer")));
    const auto inner = addFolder(QStringLiteral("Inner"), outer);
    const auto top = PhotoLibraryManager::makeFetchOptions();
    UndoManager undoManager;
    Outcome outcome;
    ::testing::internal::CaptureStdout();
    // The null source stands for the top level. The failure is reported on standard output, so
    // capturing starts before this call and ends after the completion.
    PhotoLibraryManager::reparentCollection(outer, nullptr, std::nullopt, inner,
                                            PHCollection::fetchCollectionsInCollectionList(*inner, top), std::nullopt, 0,
                                            &undoManager, outcome.completion());
    // The result is not asserted, so the capture below is ended in either case; GoogleTest allows
    // one capture of standard output at a time.
    pumpUntil([&] { return outcome.called; });
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(outcome.success);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the engine's own error text open.
    EXPECT_EQ(output.rfind("Failed to reparent collection. Error: ", 0), 0u) << output;
    EXPECT_TRUE(childTitles(inner).isEmpty());
    EXPECT_EQ(childTitles(outer), QStringList{QStringLiteral("Inner")});
    EXPECT_TRUE(childTitles(nullptr).contains(outer->localizedTitle().value()));
    // Lets pending events run first, so an undo registered late would be noticed too.
    pumpEvents();
    EXPECT_FALSE(undoManager.canUndo());
}

// Once its single album has moved out, the source folder is empty. Undo then reports this and does
// nothing, so the album stays at the top level.
TEST(ReparentCollection, UndoingTheMoveOfAFoldersOnlyAlbumToTheTopIsSkipped)
{
    const auto folder = addFolder(unique(QStringLiteral("Lonely")));
    const QString title = unique(QStringLiteral("Only"));
    const auto album = addAlbumIn(folder, title);
    UndoManager undoManager;
    Outcome outcome;
    // Taken before the move: the target index 0 refers to this list, and the null target folder in
    // the call below stands for the top level.
    const auto top = PHCollectionList::fetchTopLevelUserCollections(PhotoLibraryManager::makeFetchOptions());
    PhotoLibraryManager::reparentCollection(album, folder, std::nullopt, nullptr, top, std::nullopt, 0, &undoManager,
                                            outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    ASSERT_TRUE(outcome.success);
    EXPECT_EQ(childTitles(nullptr).value(0), title);
    ::testing::internal::CaptureStdout();
    undoManager.undo();
    // The output is collected right after undo() without running the event loop, so the message
    // has to be written during the call itself.
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "reparentCollection undo: original source folder appears empty or inaccessible; skipping undo.\n");
    EXPECT_TRUE(childTitles(folder).isEmpty());
}

// Passes neither a folder nor an undo manager: the album goes to the top level and nothing is
// registered for undo. The unique title makes the check of the first place reliable among what
// other tests have left there.
TEST(CreateAlbum, WithATitleAtTheTopLevelComesFirst)
{
    const QString title = unique(QStringLiteral("Fresh album"));
    Outcome outcome;
    PhotoLibraryManager::createAlbumWithAssets(ManagedLibrary::instance().addPhotos(1), title, nullptr, nullptr,
                                               outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(childTitles(nullptr).value(0), title);
}

} // namespace
