#pragma once

#include <string>

// The relaunch tool: waits for its parent to quit, replaces the installed application bundle with the new one
// (a backup beside the installed one is restored when the second move fails) and optionally starts it again.
enum VTRelaunchExitCode {
    VTRelaunchExitSuccess = 0,
    VTRelaunchExitUsage = 1,
    VTRelaunchExitWaitFailed = 2,
    VTRelaunchExitReplaceFailed = 3,
    VTRelaunchExitRelaunchFailed = 4,
};

class VTFileMover;
class VTFolder;

#include <optional>

int vtRelaunchToolMain(int argc, const char* const* argv);

// The replacement step alone: one exchange, else two moves with a backup beside the installed application. On
// success *placed (when given) holds what now bears the installed application's name, reached through its folder
// pinned before anything moved.
int vtRelaunchReplaceBundle(const std::string& oldPath, const std::string& newPath, VTFileMover& mover,
                            std::optional<VTFolder>* placed = nullptr);
