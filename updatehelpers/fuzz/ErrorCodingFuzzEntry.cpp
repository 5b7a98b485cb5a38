// An error as it arrives from the installer, and coded again.
#include "fuzz/FuzzSupport.h"
#include "updatehelpers/installer/VTErrorCoding.h"

#include <cstddef>
#include <cstdint>

void fuzzErrorCoding(const std::uint8_t* data, std::size_t size)
{
    const VTPlistPtr node = VTPlist::fromMemory(std::string(reinterpret_cast<const char*>(data), size));
    const auto error = vtErrorFromPlist(node.get());
    if (!error)
        return;
    const VTPlistPtr coded = vtErrorToPlist(*error);
    // Coded again it may not read back: the library's writer cuts texts at U+0000 and cannot write texts that are
    // not UTF-8 (a binary list's one-byte strings can hold any byte). It must not crash.
    vtErrorFromPlist(VTPlist::fromMemory(VTPlist::toBinary(coded.get())).get());
    int depth = 0;
    for (auto inner = error->underlying; inner; inner = inner->underlying)
        FuzzSupport::require(++depth <= 8, "underlying errors are read to a bounded depth");
}
