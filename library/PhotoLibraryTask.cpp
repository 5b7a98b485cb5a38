/*
 * Keeps the application's list of undoable tasks in step with the undo manager's actions.
 * Registering adds an action and a list entry together, and trimming or forgetting removes both.
 * The list is touched on the main thread only, which the asserts check, so it has no lock.
 */
#include "library/PhotoLibraryTask.h"

#include "library/ApplicationDelegateHook.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"

#include <algorithm>

namespace {

// One list for the whole process, made on first use and shared by all undo managers.
std::deque<PhotoLibraryTask::Ptr>& taskList()
{
    static std::deque<PhotoLibraryTask::Ptr> list;
    return list;
}

} // namespace

const std::deque<PhotoLibraryTask::Ptr>& PhotoLibraryTask::tasks()
{
    Q_ASSERT(Dispatch::isMainThread());
    return taskList();
}

void PhotoLibraryTask::registerUndo(UndoManager& undoManager, Handler handler)
{
    Q_ASSERT(Dispatch::isMainThread());
    // The undo manager only names its target; the list keeps the task alive, so the action holds it weakly.
    std::weak_ptr<PhotoLibraryTask> weakTask = weak_from_this();
    undoManager.registerUndo(this, [weakTask, handler = std::move(handler)] {
        if (Ptr task = weakTask.lock())
            handler(task);
    });

    auto& list = taskList();
    list.push_front(shared_from_this());
    // The new task is already counted: with a cap of 3 and 3 older tasks, the oldest one goes.
    const int cap = undoManager.levelsOfUndo() == 0 ? kDefaultCap : undoManager.levelsOfUndo();
    while (int(list.size()) > cap) {
        // This copy keeps the task alive after pop_back, so its address is still valid as the
        // target whose actions are removed.
        Ptr oldest = list.back();
        list.pop_back();
        undoManager.removeAllActions(oldest.get());
    }

    Dispatch::runOnMain([] { ApplicationDelegateHook::incrementDaysActivelyUsed(); });
}

void PhotoLibraryTask::forgetTask(const Ptr& task, UndoManager* undoManager)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (undoManager)
        undoManager->removeAllActions(task.get());
    auto& list = taskList();
    auto found = std::find(list.begin(), list.end(), task);
    // A task trimmed earlier is no longer in the list, and then nothing is erased.
    if (found != list.end())
        list.erase(found);
}
