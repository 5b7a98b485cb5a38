#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kVTErrorDomain = "Vantry";
inline constexpr const char* kNSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kNSPOSIXErrorDomain = "NSPOSIXErrorDomain";

// The keys under which an error's user information travels to the host.
inline constexpr const char* kNSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kNSLocalizedRecoverySuggestionErrorKey = "NSLocalizedRecoverySuggestion";
inline constexpr const char* kNSUnderlyingErrorKey = "NSUnderlyingError";

// An error value as the helpers hand it on: domain, code, description, optional recovery suggestion and
// underlying error, and extra string entries (such as "backupPath").
struct VTError {
    std::string domain;
    int64_t code = 0;
    std::string description;
    std::optional<std::string> recoverySuggestion;
    std::shared_ptr<const VTError> underlying;
    std::map<std::string, std::string> extra;

    const std::string& localizedDescription() const { return description; }
};

// An error of the system's POSIX domain for errno, with the given description.
VTError vtPosixError(int errorNumber, std::string description);

// The system's text for errno ("Permission denied").
std::string vtErrnoText(int errorNumber);
