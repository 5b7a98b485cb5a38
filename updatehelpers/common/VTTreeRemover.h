#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTItemRef.h"

// Removes an item and, for a folder, everything in it, never following a link. Folders we may not list or write
// (from an archive) are opened up first: they are ours to empty. Everything that can be removed is removed; the
// first failure is what is reported (errno in *errorNumber).
bool vtRemoveTree(int folderFD, const std::string& name, int* errorNumber);
// The same for an item that must still be the file it was taken for.
bool vtRemoveItem(const VTItemRef& item, VTError* error);

// "Could not <verb> "<first>" [to "<second>"]: <reason>" as a POSIX error.
VTError vtOperationError(const char* verb, const std::string& first, const std::string& second, int errorNumber);
