/*
 * Reads a bundle's Info.plist and derives from it where the executable lies. The forms taking a
 * path pin and open the bundle, then hand on to the forms taking an open folder;
 * executableRelativePath builds on infoDictionary.
 */
#include "updatehelpers/common/VTBundleInfo.h"

#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPinnedItem.h"

#include <unistd.h>

namespace VTBundleInfo {

VTPlistPtr infoDictionary(const VTFolder& bundle) {
    const int fd = bundle.openForReading(kInfoPlistPath);
    if (fd < 0)
        return nullptr;
    VTPlistPtr info = VTPlist::readOpenFile(fd);
    close(fd);
    if (!VTPlist::isDictionary(info.get()))
        return nullptr;
    return info;
}

VTPlistPtr infoDictionary(const std::string& bundlePath) {
    const auto item = VTPinnedItem::pin(bundlePath);
    const auto bundle = item ? item->openFolder() : std::nullopt;
    return bundle ? infoDictionary(*bundle) : nullptr;
}

std::optional<std::string> executableRelativePath(const VTFolder& bundle) {
    const VTPlistPtr info = infoDictionary(bundle);
    const std::optional<std::string> name = VTPlist::string(info.get(), kBundleExecutableKey);
    // The name must be a single path component: "App" gives "Contents/MacOS/App", while "../App"
    // or ".." gives none, since either would lead out of that folder.
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
        return std::nullopt;
    return "Contents/MacOS/" + *name;
}

std::optional<std::string> executablePath(const std::string& bundlePath) {
    const auto item = VTPinnedItem::pin(bundlePath);
    const auto bundle = item ? item->openFolder() : std::nullopt;
    const auto relative = bundle ? executableRelativePath(*bundle) : std::nullopt;
    if (!relative)
        return std::nullopt;
    return VTPathText::joinPath(bundlePath, *relative);
}

} // namespace VTBundleInfo
