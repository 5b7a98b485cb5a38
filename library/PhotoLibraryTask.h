#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class UndoManager;

// One recorded, undoable library change: the undo manager's target for the change's inverse. `ready` says the
// library reported the change done before any undo arrived (only a ready task runs its inverse); `undone` says the
// undo manager invoked the task's handler (a change block that sees it makes no change). The engine's queue and
// the main thread share only these two flags.
class PhotoLibraryTask : public std::enable_shared_from_this<PhotoLibraryTask> {
public:
    using Ptr = std::shared_ptr<PhotoLibraryTask>;
    using Handler = std::function<void(const Ptr& task)>;

    static Ptr make() { return Ptr(new PhotoLibraryTask); }

    bool isReady() const { return m_ready.load(); }
    void setReady(bool ready) { m_ready.store(ready); }
    bool isUndone() const { return m_undone.load(); }
    void setUndone(bool undone) { m_undone.store(undone); }

    // Registers `handler` with the undo manager, with this task as target, puts the task first in the task list,
    // trims the list to the manager's levelsOfUndo (100 when 0), dropping the trimmed tasks' actions, and counts a
    // day of use on the next turn of the main loop. Main thread.
    void registerUndo(UndoManager& undoManager, Handler handler);

    // After a failed change: drops the task's undo actions (when a manager is given) and the task itself from the
    // list. Main thread.
    static void forgetTask(const Ptr& task, UndoManager* undoManager);

    // Every task with a registered inverse, newest first: the list owns them (the undo manager only names them).
    static const std::deque<Ptr>& tasks();
    static constexpr int kDefaultCap = 100;

private:
    PhotoLibraryTask() = default;

    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_undone{false};
};
