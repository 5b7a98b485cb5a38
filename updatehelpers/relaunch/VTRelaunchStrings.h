/*
 * Holds the wording of the relaunch tool's log. Texts with conversions are passed to fprintf as
 * the format itself, so their conversions must match the callers' arguments in number, order and
 * type; plain lines go through "%s". The tests spell out several of these lines in full, so a
 * change of wording has to be made there too.
 */
#pragma once

// Every line the relaunch tool writes to standard error.
namespace VTRelaunchStrings {

inline constexpr const char* kUsage = "Usage: VTRelaunchTool <parent-pid> <old-app-path> <new-app-path> <should-relaunch>\n";
inline constexpr const char* kStarting = "VTRelaunchTool: Starting with PID=%d, old=%s, new=%s, relaunch=%d\n";
inline constexpr const char* kWaitFailed = "VTRelaunchTool: ERROR - Failed to wait for parent process termination\n";
inline constexpr const char* kParentTerminated = "VTRelaunchTool: Parent process terminated, proceeding with replacement\n";
inline constexpr const char* kReplacedAtomic = "VTRelaunchTool: File replacement successful (atomic)\n";
inline constexpr const char* kAtomicFailed = "VTRelaunchTool: Atomic replacement failed (%s), using move fallback\n";
// Also used when the installed path does not exist, before any move was tried.
inline constexpr const char* kMoveOldFailed = "VTRelaunchTool: FATAL - Failed to move old app: %s\n";
inline constexpr const char* kMoveNewFailed = "VTRelaunchTool: FATAL - Failed to move new app: %s\n";
// Takes the reason first and the backup's path second; both are strings, so swapping them would
// still compile.
inline constexpr const char* kRestoreFailed =
    "VTRelaunchTool: CRITICAL - could not restore the original app (%s); it was kept at %s\n";
inline constexpr const char* kCannotReach =
    "VTRelaunchTool: FATAL - Cannot reach %s without following symbolic links: %s\n";
// Also printed when either item is not a folder.
inline constexpr const char* kNotSeparate =
    "VTRelaunchTool: FATAL - %s and %s are not two separate application bundles\n";
inline constexpr const char* kReplacedMove = "VTRelaunchTool: File replacement successful (move)\n";
inline constexpr const char* kRelaunching = "VTRelaunchTool: Relaunching app at %s\n";
inline constexpr const char* kRelaunchFailed = "VTRelaunchTool: Relaunch failed: %s\n";
// This text and the two below have no line end because they fill the %s of kRelaunchFailed.
inline constexpr const char* kUnknownError = "Unknown error";
inline constexpr const char* kNeverAsRoot = "the application belongs to root and is never started as root";
inline constexpr const char* kNotSwappedIn = "the application's name no longer holds the bundle that was put there";
inline constexpr const char* kRelaunched = "VTRelaunchTool: Relaunch successful, exiting\n";
inline constexpr const char* kComplete = "VTRelaunchTool: Complete, exiting\n";

} // namespace VTRelaunchStrings
