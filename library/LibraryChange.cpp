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

} // namespace

void performLibraryChange(LibraryChange change, UndoManager* undoManager, ChangeCompletion completion)
{
    Q_ASSERT(Dispatch::isMainThread());
    const PhotoLibraryTask::Ptr task = PhotoLibraryTask::make();

    if (undoManager) {
        const bool undoingOrRedoing = undoManager->isUndoing() || undoManager->isRedoing();
        const QPointer<UndoManager> weakUndoManager(undoManager);
        task->registerUndo(*undoManager, [weakUndoManager, inverse = std::move(change.inverse)](const PhotoLibraryTask::Ptr& t) {
            t->setUndone(true);
            // An undo that beats the completion is consumed: the change is either never made or stays.
            if (t->isReady() && inverse)
                inverse(weakUndoManager.data());
        });
        if (!undoingOrRedoing && change.actionName)
            undoManager->setActionName(LibraryStrings::undoableActionName(QString::fromUtf8(change.actionName)));
    }

    // Held until the failure clean-up has run on the main queue; a window closed meanwhile leaves it null.
    const QPointer<UndoManager> heldUndoManager(undoManager);
    auto completionHandler = [task, heldUndoManager, failureLine = QString::fromUtf8(change.failureLine),
                              afterSuccess = std::move(change.afterSuccess),
                              completion = std::move(completion)](bool success, const PHError& error) {
        if (success) {
            task->setReady(!task->isUndone());
            if (afterSuccess)
                Dispatch::runOnMain(afterSuccess);
        } else {
            task->setReady(false);
            Dispatch::runOnMain([task, heldUndoManager] { PhotoLibraryTask::forgetTask(task, heldUndoManager.data()); });
            LibraryLog::writeLine(failureLine + describe(error));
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
        [task, changes = std::move(change.changes)] {
            if (task->isUndone() || !changes)
                return;
            changes();
        },
        std::move(completionHandler));
}
