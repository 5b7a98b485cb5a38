#pragma once

#include "updatehelpers/common/VTError.h"

#include <string>

// The three file operations a bundle swap is made of, behind an interface so that tests can make any of them fail.
class VTFileMover {
public:
    virtual ~VTFileMover() = default;
    virtual bool replaceItem(const std::string& target, const std::string& replacement, VTError* error);
    virtual bool moveItem(const std::string& source, const std::string& destination, VTError* error);
    virtual bool removeItem(const std::string& path, VTError* error);
};

// The real operations (VTFileOperations).
VTFileMover& vtSystemFileMover();
