#pragma once

#include <functional>
#include <string>

// Copies an item (a folder with everything in it, a file or a link) from one open folder into another under a new
// name, keeping modes, times, extended attributes and, for root, owners; links are copied as links, never followed.
// Devices, pipes and sockets are refused (ENOTSUP). The destination name must be free. perItem, when given, is called
// once for every item below the source before it is copied. On failure *errorNumber is set and what was copied so
// far stays: the caller removes the destination it chose.
bool vtCopyTree(int sourceFolderFD, const std::string& sourceName, int destinationFolderFD,
                const std::string& destinationName, int* errorNumber, const std::function<void()>& perItem = nullptr);
