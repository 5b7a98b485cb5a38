/*
 * Runs keyword and star-rating changes on photos in the shared managed library and checks what
 * each photo carries afterwards. A scenario function creates its own photos and returns three
 * closures: one that starts the change, one that recognises the changed state and one that
 * recognises the original state. The table joins a scenario to the undo action name it expects,
 * and changeUndoRedo drives each row. The tests after the table deal with single rules: when a
 * removed keyword is deleted, what a failed transaction or fetch leaves behind, how titles are
 * matched, and when the change callback runs.
 */
#include "library/tests/OperationTable.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

using Titles = QStringList;

// The record keeps its default values, so photos from here differ only in the keywords given. An
// empty list gives a photo without keywords.
PHAssetPtr photoWithKeywords(const QStringList& titles)
{
    PHAssetRecord record;
    return ManagedLibrary::instance().addPhoto(record, titles);
}

// `a` starts with the old keyword and `b` with none, while the edit adds one title to both and
// removes the other from both. `b` thus covers removing a title that a photo doesn't carry. The
// count of 1 after the change shows that both photos share one new keyword and didn't get one
// each.
Scenario editKeywords()
{
    // The checks count keywords by title in a library shared with other scenarios, so a title used
    // twice would upset those counts.
    const QString fresh = unique(QStringLiteral("Fresh"));
    const QString old = unique(QStringLiteral("Old"));
    const PHAssetPtr a = photoWithKeywords({old});
    const PHAssetPtr b = photoWithKeywords({});
    // The closures run after this function has returned, which is why they capture by value.
    return {[=](UndoManager* um) { PhotoLibraryManager::editKeywords({a, b}, {fresh}, {old}, um); },
            [=] { return keywordTitles(a) == Titles{fresh} && keywordTitles(b) == Titles{fresh} &&
                         keywordsTitled(fresh).size() == 1; },
            // The keyword the edit made is gone again; the old one is back on its photo.
            [=] { return keywordTitles(a) == Titles{old} && keywordTitles(b).isEmpty() && keywordsTitled(fresh).empty(); }};
}

// The request pairs each photo with its own titles. `a` lacks the keyword and `b` has it, so both
// end up alike after the change but must differ again after the undo.
Scenario addKeywords()
{
    const QString k = unique(QStringLiteral("Added"));
    const PHAssetPtr a = photoWithKeywords({});
    const PHAssetPtr b = photoWithKeywords({k});
    return {[=](UndoManager* um) { PhotoLibraryManager::addKeywords({{a, {k}}, {b, {k}}}, um); },
            [=] { return keywordTitles(a) == Titles{k} && keywordTitles(b) == Titles{k}; },
            // `b` carried it already: nothing was recorded for it, so the undo leaves it.
            [=] { return keywordTitles(a).isEmpty() && keywordTitles(b) == Titles{k}; }};
}

// The second argument names the keywords to delete. Both carriers are in the request, so no photo
// is left with the keyword and it goes too. The undo then has to make one keyword for both photos;
// one per photo would pass the title checks but give a count of 2.
Scenario removeKeywords()
{
    const QString k = unique(QStringLiteral("Removed"));
    const AssetList both = photosSharingKeyword(k, 2);
    const PHAssetPtr a = both[0];
    const PHAssetPtr b = both[1];
    return {[=](UndoManager* um) { PhotoLibraryManager::removeKeywords({{a, {k}}, {b, {k}}}, {k}, um); },
            [=] { return keywordTitles(a).isEmpty() && keywordTitles(b).isEmpty() && keywordsTitled(k).empty(); },
            [=] { return keywordTitles(a) == Titles{k} && keywordTitles(b) == Titles{k} && keywordsTitled(k).size() == 1; }};
}

// This call takes no list of keywords to delete, so the keyword survives without a carrier: the
// count stays 1 although its last photo lost it. The second title shows that the photo's other
// keywords are left alone.
Scenario removeKeywordTitles()
{
    const QString k = unique(QStringLiteral("Titles"));
    const QString other = unique(QStringLiteral("Other"));
    const PHAssetPtr a = photoWithKeywords({k, other});
    return {[=](UndoManager* um) { PhotoLibraryManager::removeKeywordTitles({k}, {a}, um); },
            [=] { return keywordTitles(a) == Titles{other} && keywordsTitled(k).size() == 1; },
            [=] { return keywordTitles(a).size() == 2; }};
}

// Rating 3 turns {5, 3} into {3} on `a` and {1} into {3} on `b`, so one photo already has the
// target and the other needs it added. List equality depends on order: `a` is created with 5
// before 3, yet the undo check expects 3 before 5, so it relies on keywordTitles giving the titles
// in ascending order.
Scenario setStarRating()
{
    const PHAssetPtr a = photoWithKeywords({QStringLiteral("5 Star"), QStringLiteral("3 Star")});
    const PHAssetPtr b = photoWithKeywords({QStringLiteral("1 Star")});
    return {[=](UndoManager* um) { PhotoLibraryManager::setStarRating(3, {a, b}, um); },
            [=] { return keywordTitles(a) == Titles{QStringLiteral("3 Star")} &&
                         keywordTitles(b) == Titles{QStringLiteral("3 Star")}; },
            [=] { return keywordTitles(a) == Titles({QStringLiteral("3 Star"), QStringLiteral("5 Star")}) &&
                         keywordTitles(b) == Titles{QStringLiteral("1 Star")}; }};
}

// Rating 0 removes the star keywords and puts none in their place. Starting with two of them shows
// that the undo restores both and not just one rating.
Scenario clearStarRating()
{
    const PHAssetPtr a = photoWithKeywords({QStringLiteral("2 Star"), QStringLiteral("4 Star")});
    return {[=](UndoManager* um) { PhotoLibraryManager::setStarRating(0, {a}, um); },
            [=] { return keywordTitles(a).isEmpty(); },
            [=] { return keywordTitles(a) == Titles({QStringLiteral("2 Star"), QStringLiteral("4 Star")}); }};
}

// No keyword has this title beforehand, and neither photo has any keyword, so the change must both
// make the keyword and attach it to both photos.
Scenario addKeywordToAssets()
{
    const QString k = unique(QStringLiteral("One"));
    const PHAssetPtr a = photoWithKeywords({});
    const PHAssetPtr b = photoWithKeywords({});
    return {[=](UndoManager* um) { PhotoLibraryManager::addKeywordToAssets(k, {a, b}, um); },
            [=] { return keywordTitles(a) == Titles{k} && keywordTitles(b) == Titles{k}; },
            // The keyword was made by the change, so its undo deletes it again.
            [=] { return keywordTitles(a).isEmpty() && keywordTitles(b).isEmpty() && keywordsTitled(k).empty(); }};
}

// The `false` says not to delete the keyword. It therefore still counts 1 after its last photo has
// lost it, and the undo only has to attach it again.
Scenario removeKeywordFromAssets()
{
    const QString k = unique(QStringLiteral("Off"));
    const PHAssetPtr a = photoWithKeywords({k});
    return {[=](UndoManager* um) { PhotoLibraryManager::removeKeywordFromAssets(k, {a}, false, um); },
            [=] { return keywordTitles(a).isEmpty() && keywordsTitled(k).size() == 1; },
            [=] { return keywordTitles(a) == Titles{k}; }};
}

// The same on many photos by their rows (a large selection): each photo gets back what it had.
Scenario addKeywordToManyPhotos()
{
    // The keyword exists before the change, as one photo already carries it. The undo must
    // therefore take it off `lacks` alone and keep the keyword itself, which the final count of 1
    // checks.
    const QString k = unique(QStringLiteral("Many"));
    const AssetList carriers = photosSharingKeyword(k, 1);
    const PHAssetPtr has = carriers[0];
    const PHAssetPtr lacks = photoWithKeywords({});
    return {[=](UndoManager* um) { PhotoLibraryManager::addKeywordToAssets(k, subsetOf({has, lacks}), um); },
            [=] { return keywordTitles(has) == Titles{k} && keywordTitles(lacks) == Titles{k}; },
            [=] { return keywordTitles(has) == Titles{k} && keywordTitles(lacks).isEmpty() && keywordsTitled(k).size() == 1; }};
}

// Counterpart of the scenario above: here the title is new, so the undo of a selection given by
// rows must also delete the keyword.
Scenario addNewKeywordToManyPhotos()
{
    const QString k = unique(QStringLiteral("ManyNew"));
    const PHAssetPtr a = photoWithKeywords({});
    const PHAssetPtr b = photoWithKeywords({});
    return {[=](UndoManager* um) { PhotoLibraryManager::addKeywordToAssets(k, subsetOf({a, b}), um); },
            [=] { return keywordTitles(a) == Titles{k} && keywordTitles(b) == Titles{k}; },
            // The keyword was made by the change, so its undo deletes it again.
            [=] { return keywordTitles(a).isEmpty() && keywordTitles(b).isEmpty() && keywordsTitled(k).empty(); }};
}

// The selection includes a photo that never had the keyword. An undo that simply added the keyword
// to the whole selection would give it to `lacks` as well, which the last check rules out.
Scenario removeKeywordFromManyPhotos()
{
    const QString k = unique(QStringLiteral("ManyOff"));
    const AssetList carriers = photosSharingKeyword(k, 2);
    const PHAssetPtr lacks = photoWithKeywords({});
    return {[=](UndoManager* um) {
                PhotoLibraryManager::removeKeywordFromAssets(k, subsetOf({carriers[0], carriers[1], lacks}), false, um);
            },
            [=] { return keywordTitles(carriers[0]).isEmpty() && keywordTitles(carriers[1]).isEmpty() && keywordsTitled(k).size() == 1; },
            [=] { return keywordTitles(carriers[0]) == Titles{k} && keywordTitles(carriers[1]) == Titles{k} && keywordTitles(lacks).isEmpty(); }};
}

// The three photos cover a rating to reduce, one to replace and one to add: {5, 3}, {1} and {} all
// become {3}. The undo must give back three different states, including no rating at all for `c`.
Scenario setStarRatingOnManyPhotos()
{
    const PHAssetPtr a = photoWithKeywords({QStringLiteral("5 Star"), QStringLiteral("3 Star")});
    const PHAssetPtr b = photoWithKeywords({QStringLiteral("1 Star")});
    const PHAssetPtr c = photoWithKeywords({});
    return {[=](UndoManager* um) { PhotoLibraryManager::setStarRating(3, subsetOf({a, b, c}), um); },
            [=] { return keywordTitles(a) == Titles{QStringLiteral("3 Star")} &&
                         keywordTitles(b) == Titles{QStringLiteral("3 Star")} && keywordTitles(c) == Titles{QStringLiteral("3 Star")}; },
            [=] { return keywordTitles(a) == Titles({QStringLiteral("3 Star"), QStringLiteral("5 Star")}) &&
                         keywordTitles(b) == Titles{QStringLiteral("1 Star")} && keywordTitles(c).isEmpty(); }};
}

// Each row holds the scenario as a function and not as a finished value, so no photos are created
// while this table is initialised. The second string is the name the undo action must carry; it
// names the kind of change, so rows for a list and for a large selection share it.
const OperationCase cases[] = {
    {"EditKeywords", "Edit Keywords", editKeywords},
    {"AddKeywords", "Add Keyword", addKeywords},
    {"RemoveKeywords", "Remove Keyword", removeKeywords},
    {"RemoveKeywordTitles", "Remove Keyword", removeKeywordTitles},
    {"SetStarRating", "Set Star Rating", setStarRating},
    {"ClearStarRating", "Set Star Rating", clearStarRating},
    {"AddKeywordToAssets", "Add Keyword", addKeywordToAssets},
    {"RemoveKeywordFromAssets", "Remove Keyword", removeKeywordFromAssets},
    {"AddKeywordToManyPhotos", "Add Keyword", addKeywordToManyPhotos},
    {"AddNewKeywordToManyPhotos", "Add Keyword", addNewKeywordToManyPhotos},
    {"RemoveKeywordFromManyPhotos", "Remove Keyword", removeKeywordFromManyPhotos},
    {"SetStarRatingOnManyPhotos", "Set Star Rating", setStarRatingOnManyPhotos},
};

class KeywordOperationTest : public ::testing::TestWithParam<OperationCase> { };

TEST_P(KeywordOperationTest, ChangesUndoesAndRedoesUnderItsActionName) { changeUndoRedo(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Keywords, KeywordOperationTest, ::testing::ValuesIn(cases), caseName);

// Changing a rating both removes a keyword and adds one. Together they must form a single undo
// step: after one undo nothing more can be undone, and the photo is back at 2 stars.
TEST(SetStarRating, IsOneUndoStep)
{
    const PHAssetPtr photo = photoWithKeywords({QStringLiteral("2 Star")});
    UndoManager undoManager;
    PhotoLibraryManager::setStarRating(4, {photo}, &undoManager);
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(photo) == Titles{QStringLiteral("4 Star")}; }));
    // Lets the change finish completely before the undo, because an undo during a running change
    // takes a different path and may restore nothing.
    ASSERT_TRUE(waitForNewestTask());
    pumpEvents();
    EXPECT_EQ(undoManager.undoMenuItemTitle(), QStringLiteral("Undo Set Star Rating"));
    undoManager.undo();
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(pumpUntil([&] { return keywordTitles(photo) == Titles{QStringLiteral("2 Star")}; }));
}

// Whether removing a keyword from some photos deletes it: only when no photo outside the request carries it.
struct DeletionCase {
    const char* name;
    // Decides whether the keyword gets two carriers or one; the request covers just the first.
    bool anotherPhotoCarriesIt;
    bool askedToDelete;
    // The expected outcome, true only when deletion was asked for and no carrier is left outside
    // the request.
    bool deleted;
};

class KeywordDeletionTest : public ::testing::TestWithParam<DeletionCase> { };

// Here the wish to delete is a list of titles, and an empty list means keep. With two carriers the
// request takes the keyword off the first photo, and the second one's hold on it must prevent the
// deletion even though it was asked for.
TEST_P(KeywordDeletionTest, RemoveKeywordsDeletesOnlyAKeywordNoOtherPhotoCarries)
{
    const DeletionCase& c = GetParam();
    const QString k = unique(QStringLiteral("Check"));
    const AssetList photos = photosSharingKeyword(k, c.anotherPhotoCarriesIt ? 2 : 1);
    const PHAssetPtr a = photos[0];
    const PHAssetPtr b = c.anotherPhotoCarriesIt ? photos[1] : nullptr;
    PhotoLibraryManager::removeKeywords({{a, {k}}}, c.askedToDelete ? QStringList{k} : QStringList(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(a).isEmpty(); }));
    // The photo losing its keyword ends the wait above; pending events are handled as well before
    // the keyword itself is looked up.
    pumpEvents();
    EXPECT_EQ(keywordsTitled(k).empty(), c.deleted);
    // Set only in the case with a second carrier, whose keyword must be untouched.
    if (b) {
        EXPECT_EQ(keywordTitles(b), Titles{k});
    }
}

// The same rule through the operation for a single title, where the wish to delete is a flag
// instead of a list.
TEST_P(KeywordDeletionTest, RemoveKeywordFromAssetsDeletesOnlyAKeywordNoOtherPhotoCarries)
{
    const DeletionCase& c = GetParam();
    const QString k = unique(QStringLiteral("CheckOne"));
    const AssetList photos = photosSharingKeyword(k, c.anotherPhotoCarriesIt ? 2 : 1);
    const PHAssetPtr a = photos[0];
    const PHAssetPtr b = c.anotherPhotoCarriesIt ? photos[1] : nullptr;
    PhotoLibraryManager::removeKeywordFromAssets(k, {a}, c.askedToDelete, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(a).isEmpty(); }));
    pumpEvents();
    EXPECT_EQ(keywordsTitled(k).empty(), c.deleted);
    if (b) {
        EXPECT_EQ(keywordTitles(b), Titles{k});
    }
}

// Asked with no other carrier, the keyword goes; asked with another carrier, it stays; not asked,
// it stays even though no photo carries it any more.
INSTANTIATE_TEST_SUITE_P(Keywords, KeywordDeletionTest,
                         ::testing::Values(DeletionCase{"OnlyTheseCarryIt", false, true, true},
                                           DeletionCase{"AnotherPhotoCarriesIt", true, true, false},
                                           DeletionCase{"NotAsked", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Removal and deletion must fail together: the photo keeps its keyword, the keyword still exists,
// and the undo action is withdrawn.
TEST(KeywordDeletion, AFailedChangeDeletesNothing)
{
    const QString k = unique(QStringLiteral("Kept"));
    const PHAssetPtr a = photoWithKeywords({k});
    const PHError error{QStringLiteral("PHPhotosErrorDomain"), 7, QStringLiteral("Refused")};
    // Arms a failure for the next transaction, so the photo has to be created before this line or
    // its own creation would fail.
    ManagedLibrary::instance().library()->failNextTransactionForTesting(error);
    UndoManager undoManager;
    ::testing::internal::CaptureStdout();
    PhotoLibraryManager::removeKeywords({{a, {k}}}, {k}, &undoManager);
    // The result is stored and checked later, because an assertion that returned here would leave
    // stdout captured.
    const bool gone = pumpUntil([&] { return !undoManager.canUndo(); });
    pumpEvents();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(gone) << "the failed change leaves no undo action";
    EXPECT_EQ(output, "Failed to remove keywords. Error: " + error.toString().toStdString() + "\n");
    EXPECT_EQ(keywordTitles(a), Titles{k});
    EXPECT_EQ(keywordsTitled(k).size(), 1u);
}

// A check of the keyword's other carriers that fails keeps the keyword: the removal goes ahead on the photos asked
// for, the keyword stays on every other photo, and the undo puts it back where it was taken off.
TEST(KeywordDeletion, AFailedCarrierCheckKeepsTheKeyword)
{
    struct Removal {
        const char* name;
        // Gives both operations one signature, so the loop below can treat them alike. Both are
        // told to delete the keyword.
        std::function<void(const QString&, const PHAssetPtr&, UndoManager*)> remove;
    };
    const Removal removals[] = {
        {"removeKeywordFromAssets",
         [](const QString& k, const PHAssetPtr& p, UndoManager* um) { PhotoLibraryManager::removeKeywordFromAssets(k, {p}, true, um); }},
        {"removeKeywords",
         [](const QString& k, const PHAssetPtr& p, UndoManager* um) { PhotoLibraryManager::removeKeywords({{p, {k}}}, {k}, um); }},
    };
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.name);
        const QString k = unique(QStringLiteral("Unchecked"));
        // Only the first of the two carriers is in the request. Without a working check the code
        // can't know about the second, so keeping the keyword is the outcome that loses nothing.
        const AssetList photos = photosSharingKeyword(k, 2);
        UndoManager undoManager;
        // Armed after the photos exist, so that the failure meets the carrier check and not a
        // fetch made during the setup.
        ManagedLibrary::instance().library()->failNextFetchForTesting(
            PHObjectKind::Asset, PHError{QStringLiteral("PHPhotosErrorDomain"), -1, QStringLiteral("database is locked")});
        ::testing::internal::CaptureStderr();
        removal.remove(k, photos[0], &undoManager);
        // The capture ends as soon as the call returns, with no events handled in between, so the
        // check must run and log within the call itself.
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("database is locked"), std::string::npos) << "the check itself was refused: " << log;
        ASSERT_TRUE(pumpUntil([&] { return keywordTitles(photos[0]).isEmpty(); }));
        ASSERT_TRUE(waitForNewestTask());
        // Deletion was requested, but the refused check keeps the keyword in place.
        EXPECT_EQ(keywordsTitled(k).size(), 1u);
        EXPECT_EQ(keywordTitles(photos[1]), Titles{k});
        undoManager.undo();
        EXPECT_TRUE(pumpUntil([&] { return keywordTitles(photos[0]) == Titles{k}; }));
        EXPECT_EQ(keywordTitles(photos[1]), Titles{k});
        EXPECT_EQ(keywordsTitled(k).size(), 1u);
    }
}

// Titles needn't be unique in the library. The edit must settle on the keyword made last, and must
// treat a lower-case spelling as a different title.
TEST(EditKeywords, UsesTheLaterOfTwoKeywordsWithOneTitleAndMatchesTitlesExactly)
{
    const QString k = unique(QStringLiteral("Twin"));
    addKeyword(k);
    const PHKeywordPtr later = addKeyword(k);
    const PHAssetPtr photo = photoWithKeywords({});
    PhotoLibraryManager::editKeywords({photo}, {k, k.toLower()}, {}, nullptr);
    // Two keywords on the photo mean that the two spellings weren't merged into one.
    ASSERT_TRUE(pumpUntil([&] { return keywordTitles(photo).size() == 2; }));
    // The photo is fetched again to see its present keywords. They are compared by identifier,
    // since the title can't tell the twins apart.
    const auto carried = PHKeyword::fetchKeywordsForAsset(*current(photo), PhotoLibraryManager::makeFetchOptions());
    QStringList ids;
    for (const PHKeywordPtr& keyword : carried)
        ids.append(keyword->localIdentifier());
    EXPECT_TRUE(ids.contains(later->localIdentifier()));
    EXPECT_EQ(keywordsTitled(k.toLower()).size(), 1u) << "a title differing in case gets a keyword of its own";
}

TEST(OneKeyword, TellsTheChangedPhotosOnTheEnginesThreadOnlyWhenPhotosChanged)
{
    const QString k = unique(QStringLiteral("Told"));
    const PHAssetPtr has = photoWithKeywords({k});
    const PHAssetPtr lacks = photoWithKeywords({});
    // The callback runs on another thread, so what the test polls is atomic. The flag starts as
    // true, so the check for false passes only if the callback has really run.
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{true};
    // These two are plain variables. The callback writes them before it increments the atomic
    // counter, and the test reads them after seeing the count reach 1, which makes the accesses
    // ordered; moving the increment up would cause a data race.
    qsizetype told = 0;
    bool addedFlag = false;
    PhotoLibraryManager::addKeywordToAssets(k, {has, lacks}, nullptr,
                                            [&](bool added, const QString& title, qsizetype changed) {
                                                onMain = QThread::currentThread() == qApp->thread();
                                                addedFlag = added && title == k;
                                                told = changed;
                                                ++calls;
                                            });
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(addedFlag);
    // Two photos were passed but one had the keyword already, so the callback reports 1.
    EXPECT_EQ(told, 1);

    // Every photo has it now: the change changes nothing and tells nothing.
    PhotoLibraryManager::addKeywordToAssets(k, {has, lacks}, nullptr, [&](bool, const QString&, qsizetype) { ++calls; });
    // Gives an unwanted second callback a chance to arrive before the count is read.
    pumpEvents(20);
    EXPECT_EQ(calls, 1);
}

// A failed change must not reach the callback, since no photo changed. What remains of it is one
// printed line, compared in full, with the title and the error text.
TEST(OneKeyword, AFailureTellsNothingAndPrintsTheTitle)
{
    const QString k = unique(QStringLiteral("Failing"));
    const PHAssetPtr photo = photoWithKeywords({});
    const PHError error{QStringLiteral("PHPhotosErrorDomain"), 3, QStringLiteral("No")};
    ManagedLibrary::instance().library()->failNextTransactionForTesting(error);
    std::atomic<int> calls{0};
    ::testing::internal::CaptureStdout();
    PhotoLibraryManager::addKeywordToAssets(k, {photo}, nullptr, [&](bool, const QString&, qsizetype) { ++calls; });
    // Changes run one after another: once a later one is done, the failed one has reported.
    ManagedLibrary::instance().library()->performChangesAndWait([] {});
    pumpEvents();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(output, "Failed to add keyword: " + k.toStdString() + ". Error: " + error.toString().toStdString() + "\n");
}

} // namespace
