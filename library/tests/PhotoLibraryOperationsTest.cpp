/*
 * Runs library operations on albums, deletion, favourites, locations and titles, and checks the
 * library, the undo manager, the task list and the completion. A scenario creates its photos and
 * returns closures that start the operation and recognise the changed and the original state.
 * Table tests take each operation through change, undo and redo, through an injected failure, and
 * through a call without an undo manager. Two further tests hold the change at fixed points to see
 * what an early undo does. The rest cover single rules, such as missing entries, deleted photos
 * and albums that can't be edited.
 */
#include "library/ApplicationDelegateHook.h"
#include "library/PHAssetExtension.h"
#include "library/tests/OperationSupport.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHAssetChangeRequest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One operation on photos of its own: how to run it and how the library looks before and after.
struct Scenario {
    // The undo manager may be null, in which case nothing is recorded. The completion gets the
    // success flag and the error.
    std::function<void(UndoManager*, ChangeCompletion)> perform;
    // This check and the next read the library anew on each call, so they can be polled until a
    // change shows.
    std::function<bool()> isChanged;
    std::function<bool()> isOriginal;
};

struct OperationCase {
    // Becomes the last part of the test name, so it must be unique in its table and fit
    // GoogleTest's naming rules.
    const char* name;
    const char* actionName;
    // The start of the line printed on failure; the error's text and a line break follow it.
    const char* failureLine;
    // Called inside each test, so every run works on new photos and tests don't disturb each
    // other's state.
    std::function<Scenario()> make;
};

// Lets the caller adjust a default record before the photo is added; an empty function gives a
// plain photo.
PHAssetPtr photoWith(const std::function<void(PHAssetRecord&)>& fill)
{
    PHAssetRecord record;
    fill(record);
    return ManagedLibrary::instance().addPhoto(record);
}

// Looks the photo up again, because the caller's object may still show the state from before the
// change. A photo that is gone counts as not a favourite, so a negative answer alone doesn't prove
// that the photo exists.
bool isFavorite(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    return now && now->isFavorite();
}

// Empty both for a photo without a location and for one that is gone from the library.
std::optional<PHLocation> locationOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    return now ? now->location() : std::nullopt;
}

// As with the location, an empty result stands for either no title or no photo.
std::optional<QString> titleOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    return now ? now->title() : std::nullopt;
}

// The two points differ in both coordinates, so a location that ends up on the wrong photo fails
// the comparison.
const PHLocation here(47.37, 8.54);
const PHLocation there(-33.86, 151.21);

// The album starts as [0] and the call passes photos 2 and 1 in that order. The expected [0, 2, 1]
// shows that they are appended as given and not sorted.
Scenario addToAlbum()
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const AssetList photos = managed.addPhotos(3);
    const auto album = managed.addAlbum(QStringLiteral("Add to"), {photos[0]});
    const QStringList ids = PhotoLibraryManager::localIdentifiers(photos);
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::addAssetsToAlbum({photos[2], photos[1]}, album, um, done);
            },
            [=] { return albumContents(album) == QStringList{ids[0], ids[2], ids[1]}; },
            [=] { return albumContents(album) == QStringList{ids[0]}; }};
}

// Taking photos 0 and 2 out of [0, 1, 2] leaves [1], so the removed photos aren't neighbours.
Scenario removeFromAlbum()
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const AssetList photos = managed.addPhotos(3);
    const auto album = managed.addAlbum(QStringLiteral("Remove from"), photos);
    const QStringList ids = PhotoLibraryManager::localIdentifiers(photos);
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::removeAssetsFromAlbum({photos[0], photos[2]}, album, um, done);
            },
            [=] { return albumContents(album) == QStringList{ids[1]}; },
            [=] { return QSet<QString>(ids.begin(), ids.end()) == [&] {
                          // Compared as sets: the undo must bring back the same photos, but their
                          // positions in the album aren't checked.
                          const QStringList now = albumContents(album);
                          return QSet<QString>(now.begin(), now.end());
                      }(); }};
}

// The third photo isn't part of the request and must be present both before and after, which shows
// that the deletion touches nothing else.
Scenario deletePhotos()
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(3);
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::deleteAssets({photos[0], photos[1]}, um, done);
            },
            [=] { return !current(photos[0]) && !current(photos[1]) && current(photos[2]); },
            [=] { return current(photos[0]) && current(photos[1]) && current(photos[2]); }};
}

// The original state here is a deleted photo, so the roles are reversed: the change makes it
// present and the undo deletes it again.
Scenario restorePhotos()
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(1);
    // Deletes directly in the library, so no undo action is involved, and waits because the
    // scenario must start with the photo gone. EXPECT is used because a fatal assertion can't be
    // used in a function that returns a value.
    EXPECT_TRUE(ManagedLibrary::instance().library()->performChangesAndWait(
        [&] { PHAssetChangeRequest::deleteAssets(photos); }));
    return {[=](UndoManager* um, ChangeCompletion done) { PhotoLibraryManager::restoreAssets(photos, um, done); },
            [=] { return current(photos[0]) != nullptr; },
            [=] { return current(photos[0]) == nullptr; }};
}

// One photo gains the flag while the other loses it, so the undo has to set opposite values in one
// step.
Scenario setFavorites()
{
    const PHAssetPtr plain = photoWith([](PHAssetRecord&) {});
    const PHAssetPtr favorite = photoWith([](PHAssetRecord& r) { r.favorite = true; });
    return {[=](UndoManager* um, ChangeCompletion done) {
                // The favourite has no entry and so loses its flag.
                PhotoLibraryManager::setFavorites({plain, favorite}, {{plain, true}}, um, done);
            },
            [=] { return isFavorite(plain) && !isFavorite(favorite); },
            [=] { return !isFavorite(plain) && isFavorite(favorite); }};
}

// A large selection, by its rows: the photos that were favourites already stay so after the undo.
Scenario setFavoriteOnManyPhotos()
{
    // One value goes to the whole selection. An undo that simply reversed it would clear both
    // flags, whereas `favorite` must keep its own.
    const PHAssetPtr plain = photoWith([](PHAssetRecord&) {});
    const PHAssetPtr favorite = photoWith([](PHAssetRecord& r) { r.favorite = true; });
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::setFavorite(subsetOf({plain, favorite}), true, um, done);
            },
            [=] { return isFavorite(plain) && isFavorite(favorite); },
            [=] { return !isFavorite(plain) && isFavorite(favorite); }};
}

// `located` is in the list without an entry and so loses its location, while `unlocated` receives
// one. The undo must restore a value on one photo and an absence on the other.
Scenario setLocations()
{
    const PHAssetPtr located = photoWith([](PHAssetRecord& r) { r.location = here; });
    const PHAssetPtr unlocated = photoWith([](PHAssetRecord&) {});
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::setLocations({located, unlocated}, {{unlocated, there}}, um, done);
            },
            [=] { return !locationOf(located) && locationOf(unlocated) == there; },
            [=] { return locationOf(located) == here && !locationOf(unlocated); }};
}

// An empty dictionary clears the location of each listed photo. Two different starting points show
// that the undo remembers a value per photo. The action is then called \"Clear Location\" and not
// \"Set Location\".
Scenario clearLocations()
{
    const PHAssetPtr first = photoWith([](PHAssetRecord& r) { r.location = here; });
    const PHAssetPtr second = photoWith([](PHAssetRecord& r) { r.location = there; });
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::setLocations({first, second}, {}, um, done);
            },
            [=] { return !locationOf(first) && !locationOf(second); },
            [=] { return locationOf(first) == here && locationOf(second) == there; }};
}

// With no entries at all, both listed photos lose the flag. Unlike with locations, the action name
// stays the same.
Scenario setFavoritesEmpty()
{
    const PHAssetPtr first = photoWith([](PHAssetRecord& r) { r.favorite = true; });
    const PHAssetPtr second = photoWith([](PHAssetRecord& r) { r.favorite = true; });
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::setFavorites({first, second}, {}, um, done);
            },
            [=] { return !isFavorite(first) && !isFavorite(second); },
            [=] { return isFavorite(first) && isFavorite(second); }};
}

// An entry with an empty value clears the title, just as a missing entry does in the title test
// further down.
Scenario setTitles()
{
    const PHAssetPtr titled = photoWith([](PHAssetRecord& r) { r.title = QStringLiteral("Old"); });
    const PHAssetPtr untitled = photoWith([](PHAssetRecord&) {});
    return {[=](UndoManager* um, ChangeCompletion done) {
                PhotoLibraryManager::setTitles({titled, untitled},
                                               {{titled, std::nullopt}, {untitled, QStringLiteral("New")}}, um, done);
            },
            [=] { return !titleOf(titled) && titleOf(untitled) == QStringLiteral("New"); },
            [=] { return titleOf(titled) == QStringLiteral("Old") && !titleOf(untitled); }};
}

// The action names and failure lines are compared exactly, so a change of wording in an operation
// must be repeated here. Clearing locations has an action name of its own but shares the failure
// line of setting them.
const OperationCase operationCases[] = {
    {"AddPhotosToAlbum", "Add Photos to Album", "Failed to add assets to album. Error: ", addToAlbum},
    {"RemovePhotosFromAlbum", "Remove Photos from Album", "Failed to remove assets from album. Error: ", removeFromAlbum},
    {"DeletePhotos", "Delete Photos", "Failed to delete assets. Error: ", deletePhotos},
    {"RestorePhotos", "Restore Photos", "Failed to undelete assets. Error: ", restorePhotos},
    {"SetFavorites", "Set Favorite", "Failed to set isFavorite. Error: ", setFavorites},
    {"SetFavoritesFromAnEmptyDictionary", "Set Favorite", "Failed to set isFavorite. Error: ", setFavoritesEmpty},
    {"SetFavoriteOnManyPhotos", "Set Favorite", "Failed to set isFavorite. Error: ", setFavoriteOnManyPhotos},
    {"SetLocations", "Set Location", "Failed to set location. Error: ", setLocations},
    {"ClearLocations", "Clear Location", "Failed to set location. Error: ", clearLocations},
    {"SetTitles", "Rename", "Failed to set titles. Error: ", setTitles},
};

class OperationTest : public ::testing::TestWithParam<OperationCase> { };

// Undo and redo run without a completion, so the test polls the library and then waits for the
// newest task. Both waits must come before the next step, which would otherwise meet a change
// still under way.
TEST_P(OperationTest, ChangesUndoesAndRedoesUnderItsActionName)
{
    const OperationCase& c = GetParam();
    const QString name = QString::fromUtf8(c.actionName);
    const Scenario s = c.make();
    // Without this check a scenario whose change has no effect could pass, since its start might
    // already look changed.
    ASSERT_TRUE(s.isOriginal());
    UndoManager undoManager;
    Outcome outcome;

    s.perform(&undoManager, outcome.completion());
    // The action is registered and named during the call, before the change is done, so a caller
    // can rename it straight away.
    EXPECT_EQ(undoManager.undoActionName(), name) << "named right after the call";
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_TRUE(outcome.success) << outcome.error.toString().toStdString();
    EXPECT_TRUE(outcome.error.isNull());
    // Checked without polling: once the completion has run, the change must already be visible.
    EXPECT_TRUE(s.isChanged());
    EXPECT_EQ(undoManager.undoActionName(), name);

    undoManager.undo();
    // The undo registers its redo at once, before the library has changed back.
    EXPECT_EQ(undoManager.redoActionName(), name);
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(pumpUntil(s.isOriginal));
    ASSERT_TRUE(waitForNewestTask());

    undoManager.redo();
    EXPECT_EQ(undoManager.undoActionName(), name);
    EXPECT_FALSE(undoManager.canRedo());
    EXPECT_TRUE(pumpUntil(s.isChanged));
    ASSERT_TRUE(waitForNewestTask());

    // A second undo shows that the redo recorded a working undo of its own.
    undoManager.undo();
    EXPECT_EQ(undoManager.redoActionName(), name);
    EXPECT_TRUE(pumpUntil(s.isOriginal));
    ASSERT_TRUE(waitForNewestTask());
}

// The injected failure must leave no trace in the library, the undo manager or the task list, and
// the tidying must be done before the completion runs.
TEST_P(OperationTest, AFailedChangeLeavesNoUndoActionPrintsItsLineAndCompletesWithFalse)
{
    const OperationCase& c = GetParam();
    const Scenario s = c.make();
    UndoManager undoManager;
    // By identity, not by count: the list is capped, so a new task may have pushed an old one out.
    const auto tasksBefore = PhotoLibraryTask::tasks();
    // True when each current task was there before. With [A, B] before, a list of [B] passes and
    // [B, C] fails, whereas a comparison of lengths would take [B, C] for unchanged.
    const auto noNewTask = [&] {
        const auto now = PhotoLibraryTask::tasks();
        return std::all_of(now.begin(), now.end(), [&](const auto& task) {
            return std::find(tasksBefore.begin(), tasksBefore.end(), task) != tasksBefore.end();
        });
    };
    const PHError injected{QStringLiteral("PHPhotosErrorDomain"), 4242, QStringLiteral("Injected failure")};
    // Armed after the scenario is built, because adding photos or deleting one also uses
    // transactions, and the first of those would take the failure.
    ManagedLibrary::instance().library()->failNextTransactionForTesting(injected);

    bool cleanedUpFirst = false;
    Outcome outcome;
    ::testing::internal::CaptureStdout();
    s.perform(&undoManager, [&](bool ok, const PHError& error) {
        // Looked at inside the completion, since a check after the wait couldn't tell whether the
        // tidying came before or after it.
        cleanedUpFirst = !undoManager.canUndo() && noNewTask();
        outcome.completion()(ok, error);
    });
    // Stored and asserted after the capture has ended, so that a timeout doesn't return with
    // stdout still captured.
    const bool completed = pumpUntil([&] { return outcome.called; });
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(completed);

    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error.code, 4242);
    EXPECT_TRUE(cleanedUpFirst) << "the undo action and the task are gone when the completion runs";
    EXPECT_EQ(output, std::string(c.failureLine) + injected.toString().toStdString() + "\n");
    EXPECT_TRUE(s.isOriginal());
    // Handles the events still queued, then checks again that nothing registered an undo or redo
    // late.
    pumpEvents();
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_FALSE(undoManager.canRedo());
}

// A null undo manager must not stop the change. It does mean that no task is added and no day of
// use is counted.
TEST_P(OperationTest, WithoutAnUndoManagerTheChangeIsMadeAndNothingIsRecorded)
{
    const Scenario s = GetParam().make();
    // Counts queued by earlier tests' registrations run first, before this test counts.
    ManagedLibrary::instance().library()->performChangesAndWait([] {});
    pumpEvents();
    int usageDays = 0;
    // Counts calls of the hook in a local variable; the expected count is zero, as nothing is
    // registered for undo.
    ApplicationDelegateHook::setIncrementDaysActivelyUsed([&] { ++usageDays; });
    const auto tasksBefore = PhotoLibraryTask::tasks();
    Outcome outcome;
    s.perform(nullptr, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    pumpEvents();
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(s.isChanged());
    // Compares the whole list, so neither a new task nor the loss of an old one goes unnoticed.
    EXPECT_EQ(PhotoLibraryTask::tasks(), tasksBefore);
    EXPECT_EQ(usageDays, 0);
    // Takes the hook away again, since its closure refers to a local variable of this test.
    ApplicationDelegateHook::setIncrementDaysActivelyUsed({});
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationTest, ::testing::ValuesIn(operationCases),
                         [](const ::testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });

// Undo before completion, for an operation with a captured inverse (favourites) and one without (deletion).
struct EarlyCase {
    const char* name;
    std::function<Scenario()> make;
};

class EarlyUndoTest : public ::testing::TestWithParam<EarlyCase> { };

// The undo arrives while the change is still waiting for its thread. The change block then skips
// its work, and as nothing was done there is nothing to redo. The completion still reports
// success.
TEST_P(EarlyUndoTest, BeforeTheChangeBlockRanNothingIsChangedAndNoRedoIsRegistered)
{
    const Scenario s = GetParam().make();
    UndoManager undoManager;
    Outcome outcome;
    {
        // Keeps the change from starting until this scope ends, which is why the wait for the
        // completion stands outside it; inside, it would wait for a change that can't run.
        ChangeThreadBlocker blocker;
        s.perform(&undoManager, outcome.completion());
        undoManager.undo();
        EXPECT_FALSE(undoManager.canRedo()) << "the undo ran nothing";
    }
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    pumpEvents();
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(s.isOriginal()) << "the change block saw the undo and made no change";
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_FALSE(undoManager.canRedo());
}

// Here the block has already run and just the commit is outstanding, so the undo is too late to
// stop the change. It uses up the undo action without reversing anything, which leaves neither an
// undo nor a redo.
TEST_P(EarlyUndoTest, AfterTheChangeBlockRanTheChangeStaysAndCannotBeUndone)
{
    const Scenario s = GetParam().make();
    UndoManager undoManager;
    Outcome outcome;
    {
        CommitHolder holder;
        s.perform(&undoManager, outcome.completion());
        // Without this wait the undo could come before the block ran, which is the case of the
        // previous test.
        holder.waitUntilHeld();
        undoManager.undo();
        holder.release();
        ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    }
    pumpEvents();
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(s.isChanged());
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_FALSE(undoManager.canRedo());
}

INSTANTIATE_TEST_SUITE_P(Operations, EarlyUndoTest,
                         ::testing::Values(EarlyCase{"SetFavorites", setFavorites}, EarlyCase{"DeletePhotos", deletePhotos}),
                         [](const ::testing::TestParamInfo<EarlyCase>& info) { return std::string(info.param.name); });

// Besides the library, the caller's own photo objects must show the new titles, and must do so by
// the time the completion runs, so that a view refreshed there doesn't show the old ones.
TEST(SetTitles, GivesTheCallersObjectsTheirNewTitlesBeforeTheCompletion)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const PHAssetPtr renamed = managed.addTitledPhoto(QStringLiteral("Before"));
    const PHAssetPtr cleared = managed.addTitledPhoto(QStringLiteral("Goes"));
    const PHAssetPtr outsider = managed.addTitledPhoto(QStringLiteral("Outsider"));
    // Gives the object an earlier edit, so that the test can see the operation remove it.
    PHAssetExtension::setModifiedTitle(*cleared, QStringLiteral("Earlier edit"));

    std::optional<QString> renamedSeen;
    // Starts with a value, so that finding it empty later proves that the completion read it.
    std::optional<QString> clearedSeen = QStringLiteral("unset");
    Outcome outcome;
    // `cleared` has no entry; the entry for `outsider` is not in the list and is never looked at.
    PhotoLibraryManager::setTitles({renamed, cleared}, {{renamed, QStringLiteral("After")}, {outsider, QStringLiteral("X")}},
                                   nullptr, [&](bool ok, const PHError& error) {
                                       renamedSeen = PHAssetExtension::cachedTitle(*renamed);
                                       clearedSeen = PHAssetExtension::modifiedTitle(*cleared);
                                       outcome.completion()(ok, error);
                                   });
    EXPECT_EQ(PHAssetExtension::cachedTitle(*renamed), QStringLiteral("Before")) << "not before the change is done";
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_EQ(renamedSeen, QStringLiteral("After"));
    EXPECT_EQ(clearedSeen, std::nullopt);
    EXPECT_EQ(titleOf(renamed), QStringLiteral("After"));
    // The library has no title for this photo any more, although the caller's object still gives
    // the old one.
    EXPECT_EQ(titleOf(cleared), std::nullopt);
    EXPECT_EQ(titleOf(outsider), QStringLiteral("Outsider"));
    EXPECT_EQ(PHAssetExtension::cachedTitle(*cleared), QStringLiteral("Goes"))
        << "the caller's object falls back to its own (old) title until it is refetched";
}

// A title that was never saved must not appear on the caller's object either, or it would show a
// name the library doesn't have.
TEST(SetTitles, AFailureSetsNoModifiedTitle)
{
    const PHAssetPtr photo = ManagedLibrary::instance().addTitledPhoto(QStringLiteral("Kept"));
    ManagedLibrary::instance().library()->failNextTransactionForTesting(
        PHError{QStringLiteral("PHPhotosErrorDomain"), 1, QStringLiteral("No")});
    Outcome outcome;
    ::testing::internal::CaptureStdout();
    PhotoLibraryManager::setTitles({photo}, {{photo, QStringLiteral("Lost")}}, nullptr, outcome.completion());
    pumpUntil([&] { return outcome.called; });
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(PHAssetExtension::modifiedTitle(*photo), std::nullopt);
    EXPECT_EQ(titleOf(photo), QStringLiteral("Kept"));
}

// The operation names its action during the call and must not set the name again on completion, or
// the caller's more specific name would be lost.
TEST(SetTitles, ANameSetRightAfterTheCallWins)
{
    const PHAssetPtr photo = ManagedLibrary::instance().addTitledPhoto(QStringLiteral("A"));
    UndoManager undoManager;
    Outcome outcome;
    PhotoLibraryManager::setTitles({photo}, {{photo, QStringLiteral("B")}}, &undoManager, outcome.completion());
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Rename"));
    undoManager.setActionName(QStringLiteral("Rename Photos"));
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_EQ(undoManager.undoMenuItemTitle(), QStringLiteral("Undo Rename Photos"));
}

// One deleted photo in the list must not fail the whole change: the call succeeds and the other
// photo gets its location.
TEST(ValueOperations, APhotoGoneFromTheLibraryIsSkippedAndTheOthersChange)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const PHAssetPtr kept = photoWith([](PHAssetRecord&) {});
    const PHAssetPtr gone = photoWith([](PHAssetRecord&) {});
    ASSERT_TRUE(managed.library()->performChangesAndWait([&] { PHAssetChangeRequest::deleteAssets({gone}); }));
    Outcome outcome;
    UndoManager undoManager;
    PhotoLibraryManager::setLocations({gone, kept}, {{gone, here}, {kept, there}}, &undoManager, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_TRUE(outcome.success) << outcome.error.toString().toStdString();
    EXPECT_EQ(locationOf(kept), there);

    undoManager.undo();
    EXPECT_TRUE(pumpUntil([&] { return !locationOf(kept); }));
    // Brings the photo back before its location is read. While it is deleted, locationOf gives an
    // empty result whatever was stored, so the check would prove nothing.
    ASSERT_TRUE(managed.library()->performChangesAndWait([&] { PHAssetChangeRequest::undeleteAssets({gone}); }));
    EXPECT_EQ(locationOf(gone), std::nullopt) << "the deleted photo was never changed";
}

// Both photos are set to true, but `already` was true before. The undo must write back each old
// flag, giving true and false; reversing the new value would wrongly clear the first.
TEST(ValueOperations, UndoGivesEveryPhotoItsOldFlagAlsoWhenItDidNotChange)
{
    const PHAssetPtr already = photoWith([](PHAssetRecord& r) { r.favorite = true; });
    const PHAssetPtr plain = photoWith([](PHAssetRecord&) {});
    UndoManager undoManager;
    Outcome outcome;
    PhotoLibraryManager::setFavorites({already, plain}, {{already, true}, {plain, true}}, &undoManager, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_TRUE(isFavorite(already) && isFavorite(plain));
    undoManager.undo();
    // Waits on the photo that does change; the other keeps its flag throughout and so can't signal
    // that the undo is done.
    EXPECT_TRUE(pumpUntil([&] { return !isFavorite(plain); }));
    EXPECT_TRUE(isFavorite(already));
}

// The list decides which photos change, not the dictionary: the entry for `bystander` would clear
// its flag but is ignored. An undo action is registered all the same, and running it must do no
// harm.
TEST(ValueOperations, AnEmptyListChangesNothingAndItsUndoNeither)
{
    const PHAssetPtr bystander = photoWith([](PHAssetRecord& r) { r.favorite = true; });
    UndoManager undoManager;
    Outcome outcome;
    PhotoLibraryManager::setFavorites({}, {{bystander, false}}, &undoManager, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Favorite"));
    undoManager.undo();
    // No photo changes, so there is no state to poll, and the task is the sign that the undo has
    // finished.
    ASSERT_TRUE(waitForNewestTask());
    EXPECT_TRUE(isFavorite(bystander));
}

// An album that refuses edits isn't treated as an error: the completion reports success and the
// album stays empty.
TEST(AlbumOperations, AnAlbumThatCannotBeEditedMakesNoChange)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const AssetList photos = managed.addPhotos(1);
    PHLibraryBuilder builder(managed.library());
    const QString identifier = builder.addSharedAlbum(QStringLiteral("Theirs"), false, false);
    ASSERT_TRUE(builder.commit());
    // Fetches the new album by its identifier and passes it through the refetch, which returns a
    // list; the size check below guards the use of its first element.
    const auto album = PhotoLibraryManager::refetchAssetCollections(
        {PHAssetCollection::fetchAssetCollections({identifier}, PhotoLibraryManager::makeFetchOptions()).firstObject()});
    ASSERT_EQ(album.size(), 1u);
    Outcome outcome;
    PhotoLibraryManager::addAssetsToAlbum(photos, album[0], nullptr, outcome.completion());
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(albumContents(album[0]).isEmpty());
}

} // namespace
