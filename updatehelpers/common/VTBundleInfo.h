#pragma once

#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPlist.h"

#include <optional>
#include <string>

// An application bundle is a folder "<Name>.app" whose "Contents/Info.plist" names its executable, which lives in
// "Contents/MacOS/". Everything is read beneath the bundle's folder held open.
namespace VTBundleInfo {

inline constexpr const char* kBundleExecutableKey = "CFBundleExecutable";
inline constexpr const char* kBundleIdentifierKey = "CFBundleIdentifier";
inline constexpr const char* kInfoPlistPath = "Contents/Info.plist";

VTPlistPtr infoDictionary(const VTFolder& bundle);  // none when missing, not a regular file or not a dictionary
VTPlistPtr infoDictionary(const std::string& bundlePath);

// The executable the information list names, relative to the bundle ("Contents/MacOS/<name>"); none when it names
// none or something that is not a plain name.
std::optional<std::string> executableRelativePath(const VTFolder& bundle);
// The same as a path below bundlePath, for messages and the launch.
std::optional<std::string> executablePath(const std::string& bundlePath);

} // namespace VTBundleInfo
