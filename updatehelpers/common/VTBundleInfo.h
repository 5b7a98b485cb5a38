#pragma once

#include "updatehelpers/common/VTPlist.h"

#include <optional>
#include <string>

// An application bundle is a folder "<Name>.app" whose "Contents/Info.plist" names its executable, which lives in
// "Contents/MacOS/".
namespace VTBundleInfo {

inline constexpr const char* kBundleExecutableKey = "CFBundleExecutable";
inline constexpr const char* kBundleIdentifierKey = "CFBundleIdentifier";

std::string infoPlistPath(const std::string& bundlePath);
VTPlistPtr infoDictionary(const std::string& bundlePath);  // none when missing or not a dictionary

// The executable the information list names; none when it names none or a path outside "Contents/MacOS/".
std::optional<std::string> executablePath(const std::string& bundlePath);

} // namespace VTBundleInfo
