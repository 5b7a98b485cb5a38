#pragma once

#include "platform/photos/PHError.h"

#include <QString>

#include <functional>

class UndoManager;

// What an operation's caller hears when the change is over: on the main queue, after a success or a failure.
using ChangeCompletion = std::function<void(bool success, const PHError& error)>;

// One undoable library change, as every change operation of the gateway makes it. An operation fills in what is
// its own and hands it to performLibraryChange, which does the rest the same way for all of them.
struct LibraryChange {
    // English key of the undo action name; set only when the undo manager is neither undoing nor redoing, so an
    // inverse carries the name of the action it reverses. Null: the action is not named.
    const char* actionName = nullptr;
    // Printed with the error when the change fails ("Failed to set titles. Error: "); empty prints nothing.
    QString failureLine;
    // Makes the change requests; on the engine's change thread, skipped when an undo came first.
    std::function<void()> changes;
    // The inverse, on the main thread, run by an undo (or redo) that arrives after the change completed. It gets
    // the undo manager if it still exists, and is itself a change made through performLibraryChange.
    std::function<void(UndoManager* undoManager)> inverse;
    // On the main queue after a success, before the caller's completion.
    std::function<void()> afterSuccess;

    // The variants a few operations need; the defaults are the rule.
    // Direct: the inverse goes straight to the undo manager, outside the task list (no cap, no day of use) and
    // unnamed, for changes of a keyword's own properties.
    enum class Registration { TaskList, Direct };
    Registration registration = Registration::TaskList;
    // The change is made even when an undo arrived before it ran (that undo is consumed without effect): reorders,
    // sort changes and renames of albums and folders.
    bool madeDespiteEarlyUndo = false;
    // On the engine's completion thread, right after a success has made the task ready; for callers that are told
    // there and hop threads themselves.
    std::function<void()> afterSuccessOnEngineQueue;
};

// Called on the main thread; returns at once. Records a task, registers the inverse with the undo manager (when
// one is given), has the manager's library perform the change, and reports through `completion` on the main
// queue. A failure drops the task's undo action and prints the failure line before the completion runs.
void performLibraryChange(LibraryChange change, UndoManager* undoManager, ChangeCompletion completion);

// Registers `inverse` as an undo action of a change that is already done: a new task, ready at once, through the
// task list, named `actionName`. The inverse runs as any change's inverse does. Main thread.
void registerDoneChangeInverse(UndoManager& undoManager, const char* actionName,
                               std::function<void(UndoManager* undoManager)> inverse);
