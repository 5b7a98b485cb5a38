/*
 * Builds undo steps out of groups of handlers. A registration lands in the innermost group of
 * open_, and closing a group either merges it into the one around it or, for the outermost, pushes
 * it on a stack chosen by mode_. Undo and redo share invokeTop(), which pops one group and runs it
 * while a fresh open group collects the registrations the handlers make, so each direction fills
 * the other's stack. Event groups are closed by a queued call, or earlier by undo() or redo().
 */
#include "platform/core/UndoManager.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

UndoManager::UndoManager(QObject* parent)
    : QObject(parent)
{
}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void* target, std::function<void()> handler)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Undo and redo handlers register here too, and clearing then would wipe the redo steps still
    // waiting.
    if (mode_ == Mode::Normal && !redoStack_.empty())
        redoStack_.clear();
    // Taken before openGroup(), because afterwards open_ is no longer empty and the group would
    // stay open.
    const bool standalone = open_.empty() && !groupsByEvent_;
    if (open_.empty())
        openGroup(/*eventGroup=*/groupsByEvent_);
    open_.back().actions.push_back({target, std::move(handler)});
    if (standalone)
        closeGroup();
    emit changed();
}

void UndoManager::setActionName(const QString& name)
{
    // The name belongs to the outermost open group: that is what becomes one undo step.
    Group* group = !open_.empty() ? &open_.front() : !undoStack_.empty() ? &undoStack_.back() : nullptr;
    if (!group || group->name == name)
        return;
    group->name = name;
    emit changed();
}

const UndoManager::Group* UndoManager::newestUndo() const
{
    // A group still being built (outside undo and redo) is already the next undo step.
    const bool building = std::any_of(open_.begin(), open_.end(), [](const Group& g) { return !g.actions.empty(); });
    // The action may sit in a nested group, but the name and the future step belong to the
    // outermost one. While undoing or redoing, the open group only collects inverses, so the stack
    // answers instead.
    if (mode_ == Mode::Normal && building)
        return &open_.front();
    return undoStack_.empty() ? nullptr : &undoStack_.back();
}

QString UndoManager::undoActionName() const
{
    const Group* group = newestUndo();
    return group ? group->name : QString();
}

QString UndoManager::redoActionName() const
{
    return redoStack_.empty() ? QString() : redoStack_.back().name;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    // An unnamed step gives the same plain title as an empty stack, so the title cannot stand in
    // for canUndo().
    return name.isEmpty() ? tr("Undo") : tr("Undo %1").arg(name);
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? tr("Redo") : tr("Redo %1").arg(name);
}

bool UndoManager::canUndo() const
{
    return newestUndo() != nullptr;
}

bool UndoManager::canRedo() const
{
    return !redoStack_.empty();
}

void UndoManager::undo()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Closing moves this turn's changes to the undo stack, where invokeTop() then finds them as
    // the newest step. The queued close that is still pending finds no such group and does
    // nothing.
    if (open_.size() == 1 && open_.front().eventGroup)
        closeGroup();
    if (!open_.empty() || mode_ != Mode::Normal) {
        qWarning("UndoManager: undo while a group is open or an undo or redo is running; ignored");
        return;
    }
    invokeTop(undoStack_, Mode::Undoing);
}

void UndoManager::redo()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (open_.size() == 1 && open_.front().eventGroup)
        closeGroup();
    if (!open_.empty() || mode_ != Mode::Normal) {
        qWarning("UndoManager: redo while a group is open or an undo or redo is running; ignored");
        return;
    }
    invokeTop(redoStack_, Mode::Redoing);
}

void UndoManager::invokeTop(std::vector<Group>& from, Mode mode)
{
    if (from.empty())
        return;
    // Moved out before anything runs, so handlers that clear or extend the stacks do not touch the
    // actions being iterated.
    Group group = std::move(from.back());
    from.pop_back();
    mode_ = mode;
    // The flag is false so that neither the queued close nor a nested undo() takes this group for
    // an event group.
    open_.push_back({group.name, {}, false});   // collects the inverse of the inverse
    // Actions 1, 2, 3 run as 3, 2, 1 and their inverses are collected in that order, so the
    // opposite call runs them as 1, 2, 3.
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it)
        it->handler();
    // Must come before mode_ is reset, since closeGroup() picks the target stack by it.
    closeGroup();
    mode_ = Mode::Normal;
    emit changed();
}

void UndoManager::beginUndoGrouping()
{
    Q_ASSERT(QThread::currentThread() == thread());
    openGroup(false);
}

void UndoManager::endUndoGrouping()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (open_.empty()) {
        qWarning("UndoManager: endUndoGrouping without a matching beginUndoGrouping; ignored");
        return;
    }
    closeGroup();
    emit changed();
}

void UndoManager::openGroup(bool eventGroup)
{
    open_.push_back({QString(), {}, eventGroup});
    if (eventGroup)
        scheduleEventGroupClose();
}

void UndoManager::scheduleEventGroupClose()
{
    // A queued call runs once the events already waiting have been handled: the end of this turn of the loop.
    if (closeScheduled_)
        return;
    closeScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // Reset first, so that a group opened from here on can schedule its own close.
        closeScheduled_ = false;
        if (open_.size() == 1 && open_.front().eventGroup) {
            closeGroup();
            emit changed();
        }
    }, Qt::QueuedConnection);
}

void UndoManager::closeGroup()
{
    Group group = std::move(open_.back());
    open_.pop_back();
    // Only the actions move outward; the outer group keeps its own name.
    if (!open_.empty()) {
        auto& outer = open_.back().actions;
        outer.insert(outer.end(), std::make_move_iterator(group.actions.begin()),
                     std::make_move_iterator(group.actions.end()));
        // An event group left open past its turn by an explicit group closes at the end of this turn instead.
        if (open_.size() == 1 && open_.front().eventGroup)
            scheduleEventGroupClose();
        return;
    }
    if (group.actions.empty())
        return;
    auto& stack = mode_ == Mode::Undoing ? redoStack_ : undoStack_;
    stack.push_back(std::move(group));
    trim(stack);
}

void UndoManager::trim(std::vector<Group>& stack)
{
    // With 5 groups and levels_ at 2, the first 3 are erased, which are the oldest.
    if (levels_ > 0 && int(stack.size()) > levels_)
        stack.erase(stack.begin(), stack.begin() + (int(stack.size()) - levels_));
}

void UndoManager::setGroupsByEvent(bool on)
{
    // An event group already open is unaffected and still closes at the end of its turn.
    groupsByEvent_ = on;
}

void UndoManager::setLevelsOfUndo(int levels)
{
    levels_ = std::max(0, levels);
    trim(undoStack_);
    trim(redoStack_);
    emit changed();
}

void UndoManager::removeAllActions()
{
    undoStack_.clear();
    redoStack_.clear();
    for (Group& group : open_) {
        group.actions.clear();
        group.name.clear();
    }
    emit changed();
}

void UndoManager::removeAllActions(const void* target)
{
    auto strip = [target](std::vector<Group>& groups) {
        for (Group& group : groups)
            std::erase_if(group.actions, [target](const Action& action) { return action.target == target; });
    };
    strip(undoStack_);
    strip(redoStack_);
    // Open groups may become empty but are not erased, unlike those on the stacks, so later end
    // calls still find them.
    strip(open_);
    auto empty = [](const Group& group) { return group.actions.empty(); };
    std::erase_if(undoStack_, empty);
    std::erase_if(redoStack_, empty);
    emit changed();
}
