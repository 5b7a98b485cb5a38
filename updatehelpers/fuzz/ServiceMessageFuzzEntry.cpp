// The service's packets, read as each side reads them: the installer takes the host's start call and its process
// id; the host takes progress, results and errors.
#include "fuzz/FuzzSupport.h"
#include "updatehelpers/installer/VTErrorCoding.h"
#include "updatehelpers/installer/VTInstallationRequest.h"
#include "updatehelpers/installer/VTServiceMessages.h"

#include <cstddef>
#include <cstdint>

void fuzzServiceMessage(const std::uint8_t* data, std::size_t size)
{
    using namespace VTServiceMessages;
    const auto message = decode(std::string(reinterpret_cast<const char*>(data), size));
    if (!message)
        return;
    FuzzSupport::require(VTPlist::isDictionary(message->body.get()), "a message is a dictionary");
    plist_t body = message->body.get();
    VTPlist::integer(body, kProcessIdentifierKey);
    VTPlist::real(body, kProgressValueKey);
    VTPlist::boolean(body, kSuccessKey);
    // Sent on, an error's texts may come back cut short (the library's writer stops at U+0000 and at bytes that are
    // not UTF-8); it must not crash.
    if (const auto error = vtErrorFromPlist(VTPlist::item(body, kErrorKey)))
        decode(didFinish(false, *error));
    if (const auto request = VTInstallationRequest::fromPlist(body)) {
        const VTPlistPtr coded = request->toPlist();
        FuzzSupport::require(VTInstallationRequest::fromPlist(coded.get()).has_value(),
                             "a request reads back once coded");
    }
}
