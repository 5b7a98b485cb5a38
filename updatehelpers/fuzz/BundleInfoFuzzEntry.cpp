// A new bundle's information list as the installer reads it from the unpacked update: whatever the file holds, it
// is a dictionary or nothing, and the executable it names is a plain name inside the bundle.
#include "fuzz/FuzzSupport.h"
#include "updatehelpers/common/VTBundleInfo.h"
#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/installer/VTCodeSigningVerifier.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

using FuzzSupport::require;

const std::string& bundlePath()
{
    static const std::string path = [] {
        const auto bundle = FuzzSupport::scratchFolder() / "Update.app";
        std::filesystem::create_directories(bundle / "Contents" / "MacOS");
        return bundle.string();
    }();
    return path;
}

} // namespace

void fuzzBundleInfo(const std::uint8_t* data, std::size_t size)
{
    const std::string& bundle = bundlePath();
    {
        std::ofstream file(bundle + "/" + VTBundleInfo::kInfoPlistPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        require(bool(file), "the information list can be written");
    }
    const VTPlistPtr info = VTBundleInfo::infoDictionary(bundle);
    require(!info || VTPlist::isDictionary(info.get()), "an information list is a dictionary or nothing");
    // What the installer asks of it: the executable, the new key, the security policy.
    VTPlist::string(info.get(), kVTPublicEDKeyKey);
    VTPlist::item(info.get(), kVTUpdateSecurityPolicyKey);
    VTPlist::string(info.get(), VTBundleInfo::kBundleIdentifierKey);
    const auto folder = VTFolder::fromPath(bundle);
    require(folder.has_value(), "the bundle's folder opens");
    if (const auto executable = VTBundleInfo::executableRelativePath(*folder)) {
        const std::string name = executable->substr(std::string("Contents/MacOS/").size());
        require(executable->rfind("Contents/MacOS/", 0) == 0 && !name.empty() && name.find('/') == std::string::npos
                    && name != "." && name != "..",
                "the executable is a plain name inside the bundle");
    }
    VTBundleInfo::executablePath(bundle);
}
