#pragma once

#include <cstdint>

// Memory figures of this process, for bytes-per-point counters.
namespace GPXBenchMemory {
std::int64_t residentBytes();      // resident set now
std::int64_t peakResidentBytes();  // high-water mark since the last reset
void resetPeak();
std::int64_t heapBytesInUse();     // allocated (by malloc or in mapped blocks) and not freed
}
