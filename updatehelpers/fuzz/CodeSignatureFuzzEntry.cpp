// A bundle's signature files and a signed file's trailer as the installer reads them before any key is trusted:
// the input is the signature data, the bundle's manifest ("CodeResources") and a file's trailer payload in turn.
#include "fuzz/FuzzSupport.h"
#include "updatehelpers/common/VTCodeSignature.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    FuzzSupport::require(bool(file), "the scratch files can be written");
}

// A bundle whose signature data reads (an empty chain), so that validation goes on to read the manifest.
const std::filesystem::path& scratchBundle()
{
    static const std::filesystem::path bundle = [] {
        const std::filesystem::path path = FuzzSupport::scratchFolder() / "Fuzz.app";
        std::filesystem::create_directories(path / kVTCodeSignatureFolder);
        VTSignatureData data;
        data.signature.assign(64, 1);
        writeFile(path / kVTSignaturePath, VTPlist::toBinary(data.toPlist().get()));
        return path;
    }();
    return bundle;
}

} // namespace

void fuzzCodeSignature(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::vector<uint8_t>> anchors{std::vector<uint8_t>(32, 7)};

    if (const auto signature = VTSignatureData::fromPlist(VTPlist::fromMemory(bytes).get())) {
        FuzzSupport::require(signature->chain.size() <= 8, "a chain is read to a bounded length");
        signature->team();
    }

    writeFile(scratchBundle() / kVTCodeResourcesPath, bytes);
    FuzzSupport::require(VTCodeSignature::validateBundle(scratchBundle().string(), std::nullopt, anchors)
                             != VTCodeSignatureStatus::kOK,
                         "nothing validates against an anchor nobody holds");

    const std::filesystem::path signedFile = FuzzSupport::scratchFolder() / "signed-file";
    std::string trailer = "content" + bytes;
    const uint64_t length = bytes.size();
    trailer.append(reinterpret_cast<const char*>(&length), 8);
    trailer.append(VTCodeSignature::kTrailerMagic, 8);
    writeFile(signedFile, trailer);
    FuzzSupport::require(VTCodeSignature::validateFile(signedFile.string(), std::nullopt, anchors)
                             != VTCodeSignatureStatus::kOK,
                         "no file validates against an anchor nobody holds");
}
