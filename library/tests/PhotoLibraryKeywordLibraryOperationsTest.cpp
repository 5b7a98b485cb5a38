/*
 * Runs the manager's keyword operations through change, undo and redo, and checks what is left
 * when one fails. Each scenario function prepares data in the shared managed library and returns
 * three lambdas: the change, a check that it took effect and a check that it was undone. The
 * parameterized test hands each table row to changeUndoRedo(), and the later tests inject failures
 * or drive the undo manager themselves. Changes can land after the call returns, so the tests pump
 * events until a result shows before they go on. Titles come from unique(), which keeps keywords
 * of other tests out of the counts.
 */
#include "library/tests/OperationTable.h"

#include <gtest/gtest.h>

namespace {

// Fetches the keyword again, since the object held may still carry values from before the change.
// The result is nullopt both when the refetch finds nothing and when the keyword has no shortcut.
std::optional<QString> shortcutOf(const PHKeywordPtr& keyword)
{
    const auto now = PhotoLibraryManager::refetchKeywords({keyword});
    return now.empty() ? std::nullopt : now.front()->shortcut();
}

// Refetches in the same way. A keyword that is gone gives nullopt, which equals no title, so the
// checks that use this fail instead of passing on old data.
std::optional<QString> titleOf(const PHKeywordPtr& keyword)
{
    const auto now = PhotoLibraryManager::refetchKeywords({keyword});
    return now.empty() ? std::nullopt : now.front()->title();
}

Scenario createKeyword()
{
    const QString k = unique(QStringLiteral("Created"));
    addKeyword(k); // a namesake, which the undo must leave alone
    // The lambdas capture by copy because they run after this function has returned. The count
    // goes from 1 to 2 with the change, and back to 1 with the undo.
    return {[=](UndoManager* um) { PhotoLibraryManager::createKeyword(k, um); },
            [=] { return keywordsTitled(k).size() == 2; },
            [=] { return keywordsTitled(k).size() == 1; }};
}

Scenario deleteKeywords()
{
    // One keyword is on three photos and the other on none, so the undo has to restore both the
    // assignments and a keyword that no photo leads to.
    const QString used = unique(QStringLiteral("Used"));
    const QString unused = unique(QStringLiteral("Unused"));
    const AssetList photos = photosSharingKeyword(used, 3);
    const PHKeywordPtr usedKeyword = keywordsTitled(used).front();
    const PHKeywordPtr unusedKeyword = addKeyword(unused, QStringLiteral("u"));
    const auto allCarry = [=] {
        // Compares the whole list of titles, so a photo that came back with an extra or doubled
        // keyword fails too.
        return std::all_of(photos.begin(), photos.end(), [&](const PHAssetPtr& p) { return keywordTitles(p) == QStringList{used}; });
    };
    return {[=](UndoManager* um) { PhotoLibraryManager::deleteKeywords({usedKeyword, unusedKeyword}, um); },
            [=] { return keywordsTitled(used).empty() && keywordsTitled(unused).empty() &&
                         keywordTitles(photos[0]).isEmpty(); },
            // Back by title on the same photos, and the unused one with its shortcut.
            [=] { return allCarry() && keywordsTitled(used).size() == 1 && keywordsTitled(unused).size() == 1 &&
                         keywordsTitled(unused).front()->shortcut() == QStringLiteral("u"); }};
}

Scenario setKeywordTitle()
{
    const QString before = unique(QStringLiteral("Before"));
    const QString after = unique(QStringLiteral("After"));
    const PHKeywordPtr keyword = addKeyword(before);
    return {[=](UndoManager* um) { PhotoLibraryManager::setKeywordTitle(after, keyword, um); },
            [=] { return titleOf(keyword) == after; },
            [=] { return titleOf(keyword) == before; }};
}

Scenario setKeywordShortcut()
{
    // Starts from "a" instead of no shortcut, so an undo that merely cleared the value would be
    // noticed.
    const PHKeywordPtr keyword = addKeyword(unique(QStringLiteral("Short")), QStringLiteral("a"));
    return {[=](UndoManager* um) { PhotoLibraryManager::setKeywordShortcut(QStringLiteral("b"), keyword, um); },
            [=] { return shortcutOf(keyword) == QStringLiteral("b"); },
            [=] { return shortcutOf(keyword) == QStringLiteral("a"); }};
}

Scenario setKeywordShortcuts()
{
    // The two keywords move in opposite directions: `given` from none to "g" and `cleared` from
    // "c" to none. The undo must therefore both remove a shortcut and restore one.
    const PHKeywordPtr given = addKeyword(unique(QStringLiteral("Given")));
    const PHKeywordPtr cleared = addKeyword(unique(QStringLiteral("Cleared")), QStringLiteral("c"));
    return {[=](UndoManager* um) {
                // `cleared` has no entry and so loses its shortcut.
                PhotoLibraryManager::setKeywordShortcuts({given, cleared}, {{given, QStringLiteral("g")}}, um);
            },
            [=] { return shortcutOf(given) == QStringLiteral("g") && !shortcutOf(cleared); },
            [=] { return !shortcutOf(given) && shortcutOf(cleared) == QStringLiteral("c"); }};
}

// The rows with nullptr are the property setters. The KeywordProperties test below finds an empty
// undo action name for one of them.
const OperationCase cases[] = {
    {"CreateKeyword", "Create Keyword", createKeyword},
    {"DeleteKeywords", "Delete Keyword", deleteKeywords},
    {"SetKeywordTitle", nullptr, setKeywordTitle},
    {"SetKeywordShortcut", nullptr, setKeywordShortcut},
    {"SetKeywordShortcuts", nullptr, setKeywordShortcuts},
};

class KeywordLibraryOperationTest : public ::testing::TestWithParam<OperationCase> { };

TEST_P(KeywordLibraryOperationTest, ChangesUndoesAndRedoes) { changeUndoRedo(GetParam()); }

INSTANTIATE_TEST_SUITE_P(KeywordLibrary, KeywordLibraryOperationTest, ::testing::ValuesIn(cases), caseName);

TEST(KeywordProperties, RegisterOutsideTheTaskListUnnamedAndPrintNothingOnFailure)
{
    const PHKeywordPtr keyword = addKeyword(unique(QStringLiteral("Quiet")));
    UndoManager undoManager;
    const auto tasksBefore = PhotoLibraryTask::tasks();
    Outcome outcome;
    PhotoLibraryManager::setKeywordShortcut(QStringLiteral("q"), keyword, &undoManager, outcome.completion());
    // Checked before any events are pumped: the undo is available as soon as the call returns,
    // without waiting for the completion.
    EXPECT_TRUE(undoManager.canUndo());
    EXPECT_EQ(undoManager.undoActionName(), QString());
    EXPECT_EQ(PhotoLibraryTask::tasks(), tasksBefore);
    ASSERT_TRUE(pumpUntil([&] { return outcome.called; }));
    pumpEvents();

    // Makes the next transaction fail, whichever it is. The shortcut change above has been waited
    // for, so it cannot use up the failure meant for the title change.
    ManagedLibrary::instance().library()->failNextTransactionForTesting(
        PHError{QStringLiteral("PHPhotosErrorDomain"), 9, QStringLiteral("No")});
    // A new undo manager is needed because the first one already holds the shortcut change, which
    // would keep canUndo() true whatever the failure did.
    UndoManager other;
    Outcome failed;
    ::testing::internal::CaptureStdout();
    PhotoLibraryManager::setKeywordTitle(QStringLiteral("Lost"), keyword, &other, failed.completion());
    pumpUntil([&] { return failed.called; });
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(output, "");
    // A failed change must leave nothing to undo, even though a successful one is undoable from
    // the start.
    EXPECT_FALSE(other.canUndo());
}

// Deleting keywords reads which photos carry each first; a keyword whose photos cannot be read is not deleted (its
// undo could not put it back on them), and the others still go.
TEST(DeleteKeywords, AKeywordWhosePhotosCannotBeReadStays)
{
    const QString unreadable = unique(QStringLiteral("Unreadable"));
    const QString readable = unique(QStringLiteral("Readable"));
    const AssetList unreadablePhotos = photosSharingKeyword(unreadable, 2);
    const AssetList readablePhotos = photosSharingKeyword(readable, 1);
    const PHKeywordPtr first = keywordsTitled(unreadable).front();
    const PHKeywordPtr second = keywordsTitled(readable).front();
    const PHError error{QStringLiteral("PHPhotosErrorDomain"), -1, QStringLiteral("disk I/O error")};

    // Only the first keyword's check fails: it stays, the second goes and comes back with an undo.
    UndoManager undoManager;
    // Set after the photos and keywords are prepared, because the next asset fetch takes the
    // failure. The expected result relies on `first` being checked before `second`.
    ManagedLibrary::instance().library()->failNextFetchForTesting(PHObjectKind::Asset, error);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    PhotoLibraryManager::deleteKeywords({first, second}, &undoManager);
    ::testing::internal::GetCapturedStderr();
    // Nothing is pumped between the call and this check, so the message has to be written before
    // deleteKeywords() returns.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failed to delete keywords. Error: " + error.toString().toStdString() + "\n");
    ASSERT_TRUE(pumpUntil([&] { return keywordsTitled(readable).empty(); }));
    // The keyword can vanish from fetches before its task has ended, so the task is waited for as
    // well before the undo.
    ASSERT_TRUE(waitForNewestTask());
    EXPECT_EQ(keywordsTitled(unreadable).size(), 1u);
    for (const PHAssetPtr& photo : unreadablePhotos)
        EXPECT_EQ(keywordTitles(photo), QStringList{unreadable});
    undoManager.undo();
    EXPECT_TRUE(pumpUntil([&] { return keywordTitles(readablePhotos[0]) == QStringList{readable}; }));
    // Still exactly one: the undo must not create a second copy of the keyword that was never
    // deleted.
    EXPECT_EQ(keywordsTitled(unreadable).size(), 1u);

    // When no keyword's check answers, nothing is changed and no undo action is made.
    UndoManager untouched;
    ManagedLibrary::instance().library()->failNextFetchForTesting(PHObjectKind::Asset, error);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    PhotoLibraryManager::deleteKeywords({first}, &untouched);
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    pumpEvents();
    EXPECT_FALSE(untouched.canUndo());
    // An empty change that is waited for gives a deletion started by mistake the chance to land
    // before the checks that nothing changed.
    PhotoLibraryManager::photoLibrary()->performChangesAndWait([] {});
    EXPECT_EQ(keywordsTitled(unreadable).size(), 1u);
    EXPECT_EQ(keywordTitles(unreadablePhotos[1]), QStringList{unreadable});
}

TEST(CreateKeyword, RedoOfAnUndoneCreationCreatesItAgain)
{
    const QString k = unique(QStringLiteral("Again"));
    UndoManager undoManager;
    PhotoLibraryManager::createKeyword(k, &undoManager);
    ASSERT_TRUE(pumpUntil([&] { return keywordsTitled(k).size() == 1; }));
    // Waits for the task as well as the visible result, so that the undo does not start while the
    // creation is still finishing. The same pair of waits separates the undo from the redo.
    ASSERT_TRUE(waitForNewestTask());
    undoManager.undo();
    ASSERT_TRUE(pumpUntil([&] { return keywordsTitled(k).empty(); }));
    ASSERT_TRUE(waitForNewestTask());
    pumpEvents();
    undoManager.redo();
    // The undo removed the keyword, so the redo has to create one again, and exactly one.
    EXPECT_TRUE(pumpUntil([&] { return keywordsTitled(k).size() == 1; }));
}

} // namespace
