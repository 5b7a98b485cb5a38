#include "library/LibraryChange.h"

#include "library/LibraryLog.h"
#include "library/LibraryStrings.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHStrings.h"

#include <QPointer>

namespace {

QString describe(const PHError& error)
{
    return error.isNull() ? QStringLiteral("nil") : error.toString();
}

PHError libraryNotOpenError()
{
    return PHError{PHStrings::errorDomain(), PHErrorCode::Internal, QStringLiteral("The photo library is not open")};
}

// Run by the undo manager for an undo or a redo: an undo that beats the completion is consumed, and the change is
// then either never made or stays.
PhotoLibraryTask::Handler undoHandler(UndoManager& undoManager, std::function<void(UndoManager*)> inverse)
{
    const QPointer<UndoManager> weakUndoManager(&undoManager);
    return [weakUndoManager, inverse = std::move(inverse)](const PhotoLibraryTask::Ptr& t) {
        t->setUndone(true);
        if (t->isReady() && inverse)
            inverse(weakUndoManager.data());
    };
}

} // namespace

void performLibraryChange(LibraryChange change, UndoManager* undoManager, ChangeCompletion completion)
{
    Q_ASSERT(Dispatch::isMainThread());
    const PhotoLibraryTask::Ptr task = PhotoLibraryTask::make();

    if (undoManager) {
        const bool undoingOrRedoing = undoManager->isUndoing() || undoManager->isRedoing();
        PhotoLibraryTask::Handler handler = undoHandler(*undoManager, std::move(change.inverse));
        if (change.registration == LibraryChange::Registration::Direct) {
            // The action owns its task, which never enters the list.
            undoManager->registerUndo(task.get(), [task, handler = std::move(handler)] { handler(task); });
        } else {
            task->registerUndo(*undoManager, std::move(handler));
            if (!undoingOrRedoing && change.actionName)
                undoManager->setActionName(LibraryStrings::undoableActionName(QString::fromUtf8(change.actionName)));
        }
    }

    // Held until the failure clean-up has run on the main queue; a window closed meanwhile leaves it null.
    const QPointer<UndoManager> heldUndoManager(undoManager);
    auto completionHandler = [task, heldUndoManager, failureLine = std::move(change.failureLine),
                              afterSuccess = std::move(change.afterSuccess),
                              afterSuccessOnEngineQueue = std::move(change.afterSuccessOnEngineQueue),
                              completion = std::move(completion)](bool success, const PHError& error) {
        if (success) {
            task->setReady(!task->isUndone());
            if (afterSuccessOnEngineQueue)
                afterSuccessOnEngineQueue();
            if (afterSuccess)
                Dispatch::runOnMain(afterSuccess);
        } else {
            task->setReady(false);
            // The line goes out before the clean-up is queued, so whoever sees the undo action gone sees the line.
            if (!failureLine.isEmpty())
                LibraryLog::writeLine(failureLine + describe(error));
            Dispatch::runOnMain([task, heldUndoManager] { PhotoLibraryTask::forgetTask(task, heldUndoManager.data()); });
        }
        if (completion)
            Dispatch::runOnMain([completion, success, error] { completion(success, error); });
    };

    const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    if (!library) {
        completionHandler(false, libraryNotOpenError());
        return;
    }
    library->performChanges(
        [task, changes = std::move(change.changes), always = change.madeDespiteEarlyUndo] {
            if ((task->isUndone() && !always) || !changes)
                return;
            changes();
        },
        std::move(completionHandler));
}

void registerDoneChangeInverse(UndoManager& undoManager, const char* actionName,
                               std::function<void(UndoManager* undoManager)> inverse)
{
    Q_ASSERT(Dispatch::isMainThread());
    const PhotoLibraryTask::Ptr task = PhotoLibraryTask::make();
    task->registerUndo(undoManager, undoHandler(undoManager, std::move(inverse)));
    task->setReady(true);
    undoManager.setActionName(LibraryStrings::undoableActionName(QString::fromUtf8(actionName)));
}
