#pragma once

#include "library/AssetSelection.h"
#include "library/LibraryTypes.h"
#include "platform/actions/Responder.h"

#include <functional>
#include <optional>

class AssetCollection;
class MainViewerViewController;
class UndoManager;

// The viewer's commands: what they apply to (the action photos, the window's undo manager), the commands that move
// the selection, and the registration of the command groups (photo, collection, location and prompted commands).
// They work through the viewer's public face: what it shows and selects, and its window.
class MainViewerCommands {
public:
    MainViewerCommands() = delete;

    // How a command group adds its handlers to the viewer, which hands it out to them alone.
    using AddHandler = std::function<void(const QByteArray& action, Responder::Handler handler)>;

    static void registerCommands(MainViewerViewController& viewer, const AddHandler& addHandler);
    static std::optional<AssetList> actionAssets(const MainViewerViewController& viewer);
    static std::optional<AssetSelection> actionSelection(const MainViewerViewController& viewer);
    // The action photos as rows when they are a large selection (changed without a photo object each); else none.
    static std::optional<PHAssetSubset> largeActionSubset(const MainViewerViewController& viewer);
    static UndoManager* windowUndoManager(const MainViewerViewController& viewer);

private:
    static void moveSelectionKeepingFocus(MainViewerViewController& viewer,
                                          const std::function<void(AssetCollection&)>& move);
};
