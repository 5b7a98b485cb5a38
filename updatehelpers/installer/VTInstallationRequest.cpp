/*
 * Turns an installation request into a property list dictionary and back. Absent optional values
 * are left out when writing and stay absent when reading.
 */
#include "updatehelpers/installer/VTInstallationRequest.h"

VTPlistPtr VTInstallationRequest::toPlist() const {
    VTPlistPtr node(plist_new_dict());
    VTPlist::setString(node.get(), "archivePath", archivePath);
    VTPlist::setString(node.get(), "targetBundlePath", targetBundlePath);
    if (signature)
        VTPlist::setString(node.get(), "signature", *signature);
    if (publicKey)
        VTPlist::setString(node.get(), "publicKey", *publicKey);
    return node;
}

std::optional<VTInstallationRequest> VTInstallationRequest::fromPlist(plist_t node) {
    if (!VTPlist::isDictionary(node))
        return std::nullopt;
    // A missing key passes this test; only a value that is present and not a string is refused.
    for (const char* key : {"archivePath", "targetBundlePath", "signature", "publicKey"}) {
        plist_t value = VTPlist::item(node, key);
        if (value && plist_get_node_type(value) != PLIST_STRING)
            return std::nullopt;
    }
    VTInstallationRequest request;
    // A missing path becomes an empty string and not a failure, so a request that was read
    // successfully may still lack its paths.
    request.archivePath = VTPlist::string(node, "archivePath").value_or(std::string());
    request.targetBundlePath = VTPlist::string(node, "targetBundlePath").value_or(std::string());
    request.signature = VTPlist::string(node, "signature");
    request.publicKey = VTPlist::string(node, "publicKey");
    return request;
}
