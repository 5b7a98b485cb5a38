/*
 * Holds the usage text, the printf-style status formats and the process exit codes of the
 * installer's command line; the conversions in each format fix the order and types of the
 * arguments a caller must pass.
 */
#pragma once

// The installer's command line texts and status lines.
namespace VTInstallerStrings {

inline constexpr const char* kUsage =
    "Usage:\n"
    "  VTInstaller install <archive> <target-bundle> [publicKey] [signature]\n"
    "  VTInstaller xpc <hostBundleId> <archive> <target> <publicKey> <signature>\n";
inline constexpr const char* kRunningAs = "VTInstaller: running as uid=%d euid=%d\n";
// Takes the phase as a long and the progress as a double, so 0.5 prints as progress=0.50.
inline constexpr const char* kPhase = "VTInstaller: phase=%ld progress=%.2f\n";
inline constexpr const char* kSuccess = "VTInstaller: SUCCESS - prepared bundle staged at %s\n";
inline constexpr const char* kFailed = "VTInstaller: FAILED - %s\n";
inline constexpr const char* kUnknownError = "unknown error";
inline constexpr const char* kServiceSuffix = ".vantry-installer";

} // namespace VTInstallerStrings

enum VTInstallerExitCode {
    VTInstallerExitPrepared = 0,
    VTInstallerExitUsage = 1,
    VTInstallerExitFailed = 2,
    VTInstallerExitListenerEnded = 3,
};
