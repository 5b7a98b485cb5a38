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
    if (const auto error = vtErrorFromPlist(VTPlist::item(body, kErrorKey))) {
        const auto back = decode(didFinish(false, *error));
        FuzzSupport::require(back && vtErrorFromPlist(VTPlist::item(back->body.get(), kErrorKey)),
                             "an error read from a message can be sent on");
    }
    if (const auto request = VTInstallationRequest::fromPlist(body)) {
        const VTPlistPtr coded = request->toPlist();
        const auto back = VTInstallationRequest::fromPlist(coded.get());
        FuzzSupport::require(back && back->archivePath == request->archivePath
                                 && back->targetBundlePath == request->targetBundlePath,
                             "a request reads back as it was coded");
    }
    const auto again = decode(VTPlist::toBinary(body));
    FuzzSupport::require(again && again->selector == message->selector, "a message re-encodes to the same call");
}
