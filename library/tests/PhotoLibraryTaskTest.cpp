/*
 * Exercises the shared list of undoable tasks: its length limit, its newest-first order, its tie
 * to an undo manager's actions, and the usage day counted for each registration. The fixture owns
 * the undo manager and records in `ran` which handlers an undo called. The task list is reached
 * through static calls and the fixture does not empty it, so tests fill it to its limit, look for
 * their own tasks, or compare its size before and after.
 */
#include "library/ApplicationDelegateHook.h"
#include "library/PhotoLibraryTask.h"
#include "library/tests/TestSupport.h"
#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool inList(const PhotoLibraryTask::Ptr& task)
{
    const auto& tasks = PhotoLibraryTask::tasks();
    return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
}

class PhotoLibraryTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        undoManager.setGroupsByEvent(false);
        // The hook is global while the lambda holds this fixture, so it must be cleared before the
        // fixture goes.
        ApplicationDelegateHook::setIncrementDaysActivelyUsed([this] { ++usageDays; });
    }
    void TearDown() override
    {
        // Usage days are counted on a later turn. Pending calls have to run while this fixture and
        // its hook still exist; left queued, they could reach the next test's counter.
        pumpEvents();
        ApplicationDelegateHook::setIncrementDaysActivelyUsed({});
    }

    // Registers `count` tasks inside one undo group; their handlers record which task ran.
    std::vector<PhotoLibraryTask::Ptr> registerInOneGroup(int count)
    {
        std::vector<PhotoLibraryTask::Ptr> tasks;
        undoManager.beginUndoGrouping();
        for (int i = 0; i < count; ++i) {
            auto task = PhotoLibraryTask::make();
            // `i` is the position within this call and restarts at 0 each time, so `ran` alone
            // cannot tell two groups apart.
            task->registerUndo(undoManager, [this, i](const PhotoLibraryTask::Ptr&) { ran.push_back(i); });
            tasks.push_back(task);
        }
        undoManager.endUndoGrouping();
        return tasks;
    }

    UndoManager undoManager;
    std::vector<int> ran;
    int usageDays = 0;
};

// Pairs an undo level setting with the list length it must lead to: 0 gives 100, and 5 gives 5.
struct CapCase {
    int levelsOfUndo;
    int cap;
};

class PhotoLibraryTaskCapTest : public PhotoLibraryTaskTest, public ::testing::WithParamInterface<CapCase> { };

TEST_P(PhotoLibraryTaskCapTest, TrimsTheOldestTaskAndItsUndoActions)
{
    const CapCase c = GetParam();
    undoManager.setLevelsOfUndo(c.levelsOfUndo);
    // One task more than the limit, 101 or 6, so of these only the first is trimmed. Their actions
    // sit in one group, so a single undo() runs each one that is left.
    const auto tasks = registerInOneGroup(c.cap + 1);

    EXPECT_EQ(int(PhotoLibraryTask::tasks().size()), c.cap);
    EXPECT_EQ(PhotoLibraryTask::tasks().front(), tasks.back()) << "newest first";
    EXPECT_FALSE(inList(tasks.front())) << "the oldest is trimmed";
    EXPECT_TRUE(inList(tasks[1]));

    undoManager.undo();
    EXPECT_EQ(int(ran.size()), c.cap);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 0), 0) << "the trimmed task's undo action is gone";
}

INSTANTIATE_TEST_SUITE_P(Levels, PhotoLibraryTaskCapTest, ::testing::Values(CapCase{0, 100}, CapCase{5, 5}),
                         [](const ::testing::TestParamInfo<CapCase>& info) {
                             return "LevelsOfUndo" + std::to_string(info.param.levelsOfUndo);
                         });

TEST_F(PhotoLibraryTaskTest, TheSixthRegistrationWithFiveLevelsDropsTheOldest)
{
    undoManager.setLevelsOfUndo(5);
    const auto first = registerInOneGroup(5);
    EXPECT_TRUE(inList(first.front()));
    const auto sixth = registerInOneGroup(1);
    EXPECT_FALSE(inList(first.front()));
    EXPECT_EQ(PhotoLibraryTask::tasks().size(), 5u);
    EXPECT_EQ(PhotoLibraryTask::tasks().front(), sixth.front());
}

TEST_F(PhotoLibraryTaskTest, TheHandlerGetsItsTask)
{
    auto task = PhotoLibraryTask::make();
    PhotoLibraryTask::Ptr received;
    task->registerUndo(undoManager, [&received](const PhotoLibraryTask::Ptr& t) { received = t; });
    undoManager.undo();
    EXPECT_EQ(received, task);
}

TEST_F(PhotoLibraryTaskTest, EveryRegistrationCountsAUsageDayOnALaterTurn)
{
    registerInOneGroup(2);
    EXPECT_EQ(usageDays, 0) << "deferred to the main queue";
    pumpEvents();
    EXPECT_EQ(usageDays, 2);

    ApplicationDelegateHook::setIncrementDaysActivelyUsed({});
    registerInOneGroup(1);
    pumpEvents();   // no delegate: nothing is called
    EXPECT_EQ(usageDays, 2);
}

TEST_F(PhotoLibraryTaskTest, ForgetTaskDropsTheActionsAndTheListEntry)
{
    undoManager.setLevelsOfUndo(0);
    const auto tasks = registerInOneGroup(3);
    PhotoLibraryTask::forgetTask(tasks[1], &undoManager);
    EXPECT_FALSE(inList(tasks[1]));
    EXPECT_TRUE(inList(tasks[0]));
    undoManager.undo();
    // Undo runs the group's actions last to first: 2, then 0, with 1 forgotten.
    EXPECT_EQ(ran, (std::vector<int>{2, 0}));

    // Without an undo manager only the list entry goes; a task that is not listed changes nothing.
    const auto more = registerInOneGroup(1);
    PhotoLibraryTask::forgetTask(more[0], nullptr);
    EXPECT_FALSE(inList(more[0]));
    const size_t before = PhotoLibraryTask::tasks().size();
    PhotoLibraryTask::forgetTask(PhotoLibraryTask::make(), &undoManager);
    EXPECT_EQ(PhotoLibraryTask::tasks().size(), before);
    ran.clear();
    undoManager.undo();
    // This 0 comes from the handler of more[0]: its list entry went, but its action stayed because
    // no undo manager was passed.
    EXPECT_EQ(ran, (std::vector<int>{0}));
}

TEST_F(PhotoLibraryTaskTest, FlagsStartFalse)
{
    auto task = PhotoLibraryTask::make();
    EXPECT_FALSE(task->isReady());
    EXPECT_FALSE(task->isUndone());
    task->setReady(true);
    task->setUndone(true);
    EXPECT_TRUE(task->isReady());
    EXPECT_TRUE(task->isUndone());
}

} // namespace
