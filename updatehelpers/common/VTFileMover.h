#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTFileOperations.h"

#include <string>

// The three file operations a bundle swap is made of, behind an interface so that tests can make any of them fail.
// Items are named relative to folders held open, and refused when they are no longer the file they were taken for.
class VTFileMover {
public:
    virtual ~VTFileMover() = default;
    using ItemRef = VTFileOperations::ItemRef;
    virtual bool replaceItem(const ItemRef& target, const ItemRef& replacement, VTError* error);
    virtual bool moveItem(const ItemRef& source, const ItemRef& destination, VTError* error);
    virtual bool removeItem(const ItemRef& item, VTError* error);
};

// The real operations (VTFileOperations).
VTFileMover& vtSystemFileMover();
