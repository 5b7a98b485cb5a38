/*
 * Decides which photos a viewer command acts on and registers the handlers that run the commands.
 * The command groups add their own handlers first, followed by the three that move the selection.
 * Next and previous are offered to a single or compare presentation on screen, and move the
 * collection's selection only when that presentation does not take them. Commands that change
 * photos ask for the action selection, either as photo objects or, when it is large, as rows.
 */
#include "viewer/MainViewerCommands.h"

#include "ui/base/TabViewController.h"
#include "library/AssetCollection.h"
#include "ui/presentation/ActionSelectionProvider.h"
#include "viewer/EffectiveFirstResponder.h"
#include "viewer/MainViewerCollectionCommands.h"
#include "viewer/MainViewerLocationCommands.h"
#include "viewer/MainViewerPhotoCommands.h"
#include "viewer/MainViewerPromptedCommands.h"
#include "viewer/MainViewerViewController.h"
#include "ui/window/MainWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A null widget gives false, as qobject_cast passes null through. QPlainTextEdit is tested by
// itself because it does not derive from QTextEdit.
bool isTextEditor(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

// Takes the photos out of the action selection as a list. Callers that can work on rows try
// largeActionSubset first and come here only when it gives none.
std::optional<AssetList> MainViewerCommands::actionAssets(const MainViewerViewController& viewer)
{
    const std::optional<AssetSelection> selection = actionSelection(viewer);
    return selection ? std::optional<AssetList>(selection->assets()) : std::nullopt;
}

// The photos every command and keyword hot key changes are decided here: the shown presentation's, else the selection.
std::optional<AssetSelection> MainViewerCommands::actionSelection(const MainViewerViewController& viewer)
{
    TabViewController* mainTabs = viewer.mainTabViewController();
    // Main tab 0 looks at the master tabs, while another index, or no main tabs at all, looks at
    // the detail tabs.
    TabViewController* tabs = !mainTabs || mainTabs->selectedTabViewItemIndex() != 0
        ? viewer.detailTabViewController()
        : viewer.masterTabViewController();
    if (tabs) {
        const auto* provider =
            dynamic_cast<const ActionSelectionProvider*>(tabs->tabViewItemController(tabs->selectedTabViewItemIndex()));
        if (provider) {
            // A presentation that returns no selection of its own falls through to the viewer's
            // selection. An empty list is still an answer and is used as it is.
            if (std::optional<AssetList> selection = provider->actionSelection())
                return AssetSelection(std::move(*selection));
        }
    }
    return viewer.selection();
}

std::optional<PHAssetSubset> MainViewerCommands::largeActionSubset(const MainViewerViewController& viewer)
{
    const std::optional<AssetSelection> selection = actionSelection(viewer);
    // None means either no selection or one that is not large, so the caller still has to check
    // the ordinary selection afterwards.
    if (!selection || !selection->isLarge())
        return std::nullopt;
    return selection->subset();
}

UndoManager* MainViewerCommands::windowUndoManager(const MainViewerViewController& viewer)
{
    // The view is asked for only once it is loaded, so looking up the undo manager works before
    // there is a window and then gives null.
    MainWindow* window = viewer.isViewLoaded() ? MainWindow::of(const_cast<MainViewerViewController&>(viewer).view())
                                               : nullptr;
    return window ? window->undoManager() : nullptr;
}

namespace {

// Offers a selection command to the single or compare presentation on screen; false when none took it.
bool forwardToShownDetail(const MainViewerViewController& viewer, const QByteArray& action, QObject* sender)
{
    const int shown = viewer.shownPresentation();
    ViewerPresentationController* detail = shown == 2   ? viewer.photoSingleViewController()
                                           : shown == 3 ? viewer.photoCompareViewController()
                                                        : nullptr;
    // An action the presentation does not respond to counts as not taken, and the caller then
    // moves the selection itself.
    if (!detail || !detail->respondsToAction(action))
        return false;
    detail->performAction(action, sender);
    return true;
}

} // namespace

void MainViewerCommands::registerCommands(MainViewerViewController& viewer, const AddHandler& addHandler)
{
    MainViewerPhotoCommands::registerCommands(viewer, addHandler);
    MainViewerCollectionCommands::registerCommands(viewer, addHandler);
    MainViewerLocationCommands::registerCommands(viewer, addHandler);
    MainViewerPromptedCommands::registerCommands(viewer, addHandler);

    // In the single and compare presentations the photo on screen moves, so the selection follows what is shown.
    addHandler("selectNextImage:", [&viewer](QObject* sender) {
        if (!forwardToShownDetail(viewer, "selectNextImage:", sender))
            moveSelectionKeepingFocus(viewer, [](AssetCollection& collection) { collection.selectSingleNext(); });
    });
    addHandler("selectPreviousImage:", [&viewer](QObject* sender) {
        if (!forwardToShownDetail(viewer, "selectPreviousImage:", sender))
            moveSelectionKeepingFocus(viewer, [](AssetCollection& collection) { collection.selectSinglePrevious(); });
    });
    addHandler("selectLastSelectedImage:", [&viewer](QObject*) {
        moveSelectionKeepingFocus(viewer, [](AssetCollection& collection) {
            const auto& selection = collection.selectionIndexes();
            // With nothing selected there is no photo to go back to, so the collection is left
            // alone.
            if (selection && !selection->isEmpty())
                collection.selectSingleWithFirst(false);
        });
    });
}

void MainViewerCommands::moveSelectionKeepingFocus(MainViewerViewController& viewer,
                                                   const std::function<void(AssetCollection&)>& move)
{
    QWidget* window = viewer.isViewLoaded() ? viewer.view()->window() : nullptr;
    // Typing goes on in the same field for the newly selected photo: the field gives up the focus first, so that
    // what was typed is taken for the photo it was typed for.
    QPointer<QWidget> remembered;
    if (window) {
        QWidget* focus = window->focusWidget();
        if (focus && isTextEditor(focus)) {
            // The responder is noted before the focus is cleared, since it could not be found from
            // the window afterwards. The QPointer becomes null if the move destroys the field, and
            // the focus is then not given back.
            remembered = effectiveFirstResponder(window);
            focus->clearFocus();
            // A field that still has the focus has not let go of its text, so the move is given up
            // and the selection stays on the photo being edited.
            if (window->focusWidget() == focus && focus->hasFocus())
                return;
        }
    }
    if (const AssetCollectionPtr collection = viewer.assetCollection())
        move(*collection);
    if (remembered)
        remembered->setFocus(Qt::OtherFocusReason);
}
