// An error as it arrives from the installer, and coded again.
#include "fuzz/FuzzSupport.h"
#include "updatehelpers/installer/VTErrorCoding.h"

#include <cstddef>
#include <cstdint>

void fuzzErrorCoding(const std::uint8_t* data, std::size_t size)
{
    const VTPlistPtr node = VTPlist::fromMemory(std::string(reinterpret_cast<const char*>(data), size));
    const auto error = vtErrorFromPlist(node.get());
    // Refused input is a normal outcome, so only what the decoder accepted is held to the checks
    // below.
    if (!error)
        return;
    const VTPlistPtr coded = vtErrorToPlist(*error);
    const auto back = vtErrorFromPlist(VTPlist::fromMemory(VTPlist::toBinary(coded.get())).get());
    FuzzSupport::require(back && back->domain == error->domain && back->code == error->code,
                         "a decoded error codes and decodes again");
    int depth = 0;
    // The decoder starts at depth 0 and refuses depth 9, so an outer error carries at most eight
    // nested ones; a ninth would fail here.
    for (auto inner = error->underlying; inner; inner = inner->underlying)
        FuzzSupport::require(++depth <= 8, "underlying errors are read to a bounded depth");
}
