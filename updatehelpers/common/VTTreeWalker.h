#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>

// A walk through everything below an open folder, depth first, never following a link. It is iterative and holds
// one folder descriptor at a time whatever the depth: it goes back up through "..", checking that it arrives in the
// folder it came from, and it enters a folder only when the folder it opens is the one it examined. enter is called
// for every item (its folder open, its name and lstat); it may change the item (open up a folder's permissions,
// remove a file) and answers false to stop the walk. leave is called for a folder after everything in it, with its
// parent open. The walk answers false, with *errorNumber set, when it stopped.
struct VTTreeWalk {
    std::function<bool(int folderFD, const std::string& name, const struct stat& st)> enter;
    std::function<bool(int folderFD, const std::string& name)> leave;
    bool sortNames = false;   // visit each folder's entries in byte order
    bool skipHidden = false;  // leave out items whose names begin with "." and everything in them
};
bool vtWalkTree(int folderFD, const VTTreeWalk& walk, int* errorNumber);

// Every file, folder and link below an open folder, at any depth, hidden ones included.
uint64_t vtCountItemsBelow(int folderFD);
