#pragma once

#include "viewer/sidebar/MainSidebarItem.h"

#include <QString>

class QMimeData;
class UndoManager;

// Dragging rows and dropping rows and photos onto the sidebar. Validation may turn a drop onto a row into an
// insertion among some row's children (retargeting); acceptance performs the change through the library's undoable
// operations. The tree is found anew from the pasteboard every time: nothing is kept between drags.
namespace MainSidebarDrops {

enum class Operation { None = 0, Copy = 1, Move = 16 };

// A drop position: among `item`'s children before `childIndex`, or onto `item` when childIndex is -1. A null item
// is the outline's root.
struct Target {
    MainSidebarItem* item = nullptr;
    int childIndex = -1;
};

struct Validation {
    Operation operation = Operation::None;
    Target target; // the position the drop goes to (retargeted or as proposed)
};

// The pasteboard data of a draggable row (albums, shared albums, user smart albums, folders); none for others.
QMimeData* pasteboardWriter(MainSidebarItem* item);
bool isDraggable(MainSidebarItem* item);

Validation validateDrop(const MainSidebarItemList& topLevelItems, const QMimeData& data, Target proposed);
// True when a change was started (or the drop was taken without one).
bool acceptDrop(const MainSidebarItemList& topLevelItems, const QMimeData& data, Target target, UndoManager* undoManager);

// Where child index k among the shown children of a row lands in its fetch result (whose hidden objects do not
// count). With `moved`, a reorder inside that row: the moved collection is taken out of the shown list first.
int indexInDestination(const PHFetchResult<PHCollection>& result, int k, const PHCollection* moved = nullptr);

} // namespace MainSidebarDrops
