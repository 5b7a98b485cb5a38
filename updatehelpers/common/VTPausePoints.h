#pragma once

#include <functional>
#include <string>

// Named points between two steps of the helpers where a test can step in (swap a file, start a second client) to
// make a race happen at a chosen moment. Without a handler a point does nothing.
using VTPausePointHandler = std::function<void(const std::string& point)>;
void vtSetPausePointHandler(VTPausePointHandler handler);
void vtPausePoint(const char* point);

namespace VTPausePoints {
inline constexpr const char* kArchiveOpened = "archive-opened";        // the archive is open and checked, not copied
inline constexpr const char* kSwappedBeforeRelaunch = "swapped-before-relaunch";  // swapped, not started yet
inline constexpr const char* kExecutableChecked = "executable-checked";  // the executable is open and checked
inline constexpr const char* kWriteProbeCreated = "write-probe-created";  // the write probe exists, not yet given away
inline constexpr const char* kEnteringFolder = "entering-folder";  // a walk examined a folder and is about to enter it
// A copy across volumes: one item copied beside the destination; all of it copied; exchanged into place.
inline constexpr const char* kIncomingItemCopied = "incoming-item-copied";
inline constexpr const char* kIncomingCopied = "incoming-copied";
inline constexpr const char* kIncomingExchanged = "incoming-exchanged";
} // namespace VTPausePoints
