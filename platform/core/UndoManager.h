#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// Undo and redo stacks of inverse actions, one per main window, used on the main thread only.
//
// - An action is a handler registered with a target; removeAllActions(target) forgets a target's actions.
// - Actions are collected in groups; one undo() runs a whole group, newest action first.
// - With groupsByEvent (the default) a registration made outside any group opens a group that closes at the end of
//   the current event-loop turn. beginUndoGrouping()/endUndoGrouping() make explicit groups; nested groups merge
//   into the outer one. Registering with groupsByEvent off and no group open makes a group of its own.
// - While undo() runs, registrations go to the redo stack (and while redo() runs, to the undo stack), in one group
//   that carries over the action name of the group being undone unless the handlers set another.
// - Any other registration clears the redo stack.
// - levelsOfUndo caps both stacks (0 = unlimited); the oldest groups go first. Empty groups are dropped.
class UndoManager : public QObject {
    Q_OBJECT

public:
    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    void registerUndo(const void* target, std::function<void()> handler);

    // Names the group being built, or else the newest undo group.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    QString undoMenuItemTitle() const;   // "Undo" or "Undo Rename"
    QString redoMenuItemTitle() const;

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const { return mode_ == Mode::Undoing; }
    bool isRedoing() const { return mode_ == Mode::Redoing; }

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return int(open_.size()); }

    bool groupsByEvent() const { return groupsByEvent_; }
    void setGroupsByEvent(bool on);

    int levelsOfUndo() const { return levels_; }
    void setLevelsOfUndo(int levels);

    // Clears both stacks and empties the open groups (they stay open, so pending end calls stay balanced).
    void removeAllActions();
    void removeAllActions(const void* target);

signals:
    // The stacks, the open group's contents or an action name changed.
    void changed();

private:
    struct Action {
        const void* target;
        std::function<void()> handler;
    };
    struct Group {
        QString name;
        std::vector<Action> actions;
        bool eventGroup = false;   // opened by a registration; closed at the end of the event-loop turn
    };
    enum class Mode { Normal, Undoing, Redoing };

    void openGroup(bool eventGroup);
    void closeGroup();
    void scheduleEventGroupClose();
    void invokeTop(std::vector<Group>& from, Mode mode);
    void trim(std::vector<Group>& stack);
    const Group* newestUndo() const;

    std::vector<Group> undoStack_;   // oldest first
    std::vector<Group> redoStack_;
    std::vector<Group> open_;        // innermost last
    Mode mode_ = Mode::Normal;
    bool groupsByEvent_ = true;
    bool closeScheduled_ = false;
    int levels_ = 0;
};
