#pragma once

#include <cstdint>

// Copies an open file's bytes from its start into another open file; fails with EFBIG once more than limit bytes
// came. Sets *errorNumber on failure.
bool vtCopyFileData(int sourceFd, int destinationFd, uint64_t limit, int* errorNumber);
