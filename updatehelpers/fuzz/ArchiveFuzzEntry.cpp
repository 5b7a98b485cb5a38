// Archives and disk images unpacked as the installer unpacks them, into a private folder: whatever the input,
// nothing lands outside that folder and only plain files, folders and links without set-id bits come out.
#include "fuzz/FuzzSupport.h"
#include "updatehelpers/installer/VTArchiveExtractor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using FuzzSupport::require;

void checkUnpacked(const fs::path& folder)
{
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat st;
        require(lstat(it->path().c_str(), &st) == 0, "unpacked items can be looked at");
        require(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode), "only files, folders and links");
        require((st.st_mode & (S_ISUID | S_ISGID)) == 0, "no set-id bits");
        if (S_ISDIR(st.st_mode))
            chmod(it->path().c_str(), 0700);   // so that the clean-up can remove what is inside
    }
}

// The scratch folder holds the input and the extraction folder only: anything else escaped.
void checkNothingEscaped(const fs::path& scratch, const fs::path& input, const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch))
        require(entry.path() == input || entry.path() == folder, "nothing lands beside the extraction folder");
}

// The installer's limits, with the unpacked total kept small so that a decompression bomb cannot fill the disk.
VTArchiveLimits limits()
{
    VTArchiveLimits limits = VTArchiveLimits::defaults();
    limits.unpackedBytes = std::min<uint64_t>(limits.unpackedBytes, 64u << 20);
    return limits;
}

void unpack(const std::uint8_t* data, std::size_t size, VTArchiveKind kind)
{
    const fs::path scratch = FuzzSupport::scratchFolder();
    const fs::path input = scratch / (kind == VTArchiveKind::Zip ? "input.zip" : "input.dmg");
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        require(bool(file), "the input can be written");
    }
    const int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    require(fd >= 0, "the input can be opened");
    const fs::path folder = scratch / "unpacked";
    if (kind == VTArchiveKind::Zip) {
        fs::create_directory(folder);
        if (const auto held = VTFolder::fromPath(folder.string()))
            vtExtractArchive(fd, *held, kind, limits());
        checkUnpacked(folder);
        checkNothingEscaped(scratch, input, folder);
        fs::remove_all(folder);
    } else {
        const auto base = VTFolder::fromPath(scratch.string());
        require(base.has_value(), "the scratch folder can be opened");
        const VTAttachResult attached = vtAttachDiskImage(fd, *base, folder.filename().string(), limits());
        if (attached.status == 0) {
            chmod(folder.c_str(), 0700);
            checkUnpacked(folder);
            vtDetachDiskImage(folder.string());
        }
        checkNothingEscaped(scratch, input, folder);
        require(!fs::exists(folder), "a detached image leaves no mount point");
    }
    close(fd);
}

} // namespace

void fuzzZipExtraction(const std::uint8_t* data, std::size_t size)
{
    unpack(data, size, VTArchiveKind::Zip);
}

void fuzzDiskImageExtraction(const std::uint8_t* data, std::size_t size)
{
    unpack(data, size, VTArchiveKind::DiskImage);
}
