#include "updatehelpers/common/VTBundleInfo.h"

#include "updatehelpers/common/VTFileOperations.h"

namespace VTBundleInfo {

std::string infoPlistPath(const std::string& bundlePath) {
    return VTFileOperations::joinPath(bundlePath, "Contents/Info.plist");
}

VTPlistPtr infoDictionary(const std::string& bundlePath) {
    VTPlistPtr info = VTPlist::readFile(infoPlistPath(bundlePath));
    if (!VTPlist::isDictionary(info.get()))
        return nullptr;
    return info;
}

std::optional<std::string> executablePath(const std::string& bundlePath) {
    const VTPlistPtr info = infoDictionary(bundlePath);
    const std::optional<std::string> name = VTPlist::string(info.get(), kBundleExecutableKey);
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
        return std::nullopt;
    return VTFileOperations::joinPath(bundlePath, "Contents/MacOS/" + *name);
}

} // namespace VTBundleInfo
