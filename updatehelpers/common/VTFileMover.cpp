#include "updatehelpers/common/VTFileMover.h"

bool VTFileMover::replaceItem(const ItemRef& target, const ItemRef& replacement, VTError* error) {
    return VTFileOperations::replaceItem(target, replacement, error);
}

bool VTFileMover::moveItem(const ItemRef& source, const ItemRef& destination, VTError* error) {
    return VTFileOperations::moveItem(source, destination, error);
}

bool VTFileMover::removeItem(const ItemRef& item, VTError* error) { return VTFileOperations::removeItem(item, error); }

VTFileMover& vtSystemFileMover() {
    static VTFileMover mover;
    return mover;
}
