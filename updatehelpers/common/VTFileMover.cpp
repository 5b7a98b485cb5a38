#include "updatehelpers/common/VTFileMover.h"

#include "updatehelpers/common/VTFileOperations.h"

bool VTFileMover::replaceItem(const std::string& target, const std::string& replacement, VTError* error) {
    return VTFileOperations::replaceItem(target, replacement, error);
}

bool VTFileMover::moveItem(const std::string& source, const std::string& destination, VTError* error) {
    return VTFileOperations::moveItem(source, destination, error);
}

bool VTFileMover::removeItem(const std::string& path, VTError* error) {
    return VTFileOperations::removeItem(path, error);
}

VTFileMover& vtSystemFileMover() {
    static VTFileMover mover;
    return mover;
}
