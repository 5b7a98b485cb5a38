/*
 * Codes an error as nested property-list dictionaries and reads it back. Both directions recurse
 * along the underlying errors; the writer follows them to the end, the reader to a fixed depth.
 */
#include "updatehelpers/installer/VTErrorCoding.h"

#include "platform/plist/PlistDictionary.h"

VTPlistPtr vtErrorToPlist(const VTError& error) {
    VTPlistPtr node(plist_new_dict());
    VTPlist::setString(node.get(), "domain", error.domain);
    // Codes may be negative (status values); they travel as their two's-complement 64-bit pattern.
    VTPlist::setInteger(node.get(), "code", error.code);
    plist_t userInfo = plist_new_dict();
    VTPlist::setString(userInfo, kNSLocalizedDescriptionKey, error.description);
    if (error.recoverySuggestion)
        VTPlist::setString(userInfo, kNSLocalizedRecoverySuggestionErrorKey, *error.recoverySuggestion);
    // The dictionary takes over the node it is given, hence the release; userInfo passes to `node`
    // in the same way below.
    if (error.underlying)
        plist_dict_set_item(userInfo, kNSUnderlyingErrorKey, vtErrorToPlist(*error.underlying).release());
    for (const auto& [key, value] : error.extra)
        VTPlist::setString(userInfo, key.c_str(), value);
    plist_dict_set_item(node.get(), "userInfo", userInfo);
    return node;
}

std::optional<VTError> vtErrorFromPlist(plist_t node, int depth) {
    // Depths 0 to 8 are read, which bounds the recursion on foreign input.
    if (depth > 8 || !VTPlist::isDictionary(node))
        return std::nullopt;
    const auto domain = VTPlist::string(node, "domain");
    const auto code = VTPlist::integer(node, "code");
    plist_t userInfo = VTPlist::item(node, "userInfo");
    if (!domain || !code || !VTPlist::isDictionary(userInfo))
        return std::nullopt;
    VTError error;
    error.domain = *domain;
    error.code = *code;
    error.description = VTPlist::string(userInfo, kNSLocalizedDescriptionKey).value_or(std::string());
    error.recoverySuggestion = VTPlist::string(userInfo, kNSLocalizedRecoverySuggestionErrorKey);
    if (plist_t underlying = VTPlist::item(userInfo, kNSUnderlyingErrorKey)) {
        // An unreadable inner error is dropped and the outer one kept: of ten nested levels, the
        // first nine survive.
        if (auto inner = vtErrorFromPlist(underlying, depth + 1))
            error.underlying = std::make_shared<const VTError>(*inner);
    }
    const auto walk = PlistDictionary::forEach(userInfo, [&](std::string name, plist_t value) {
        // The fixed keys were read above; values that are not strings are skipped without refusing
        // the error.
        if (name != kNSLocalizedDescriptionKey && name != kNSLocalizedRecoverySuggestionErrorKey
            && name != kNSUnderlyingErrorKey && plist_get_node_type(value) == PLIST_STRING) {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(value, &length);
            error.extra[name] = std::string(text, size_t(length));
        }
        return true;
    });
    // A walk that stops early, as on a key holding U+0000, refuses the whole error rather than
    // returning part of it.
    if (walk != PlistDictionary::Walk::Completed)
        return std::nullopt;
    return error;
}
