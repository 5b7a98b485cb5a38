/*
 * Decodes the comma-separated base64 list in VT_TRUST_ANCHOR_KEYS on the first call and returns
 * the same vector from then on. Entries that do not decode to exactly 32 bytes are skipped
 * silently, so the list may be shorter than the text suggests, or empty.
 */
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/VTCodeSignature.h"

#include <sstream>

const std::vector<std::vector<uint8_t>>& vtTrustAnchors() {
    static const std::vector<std::vector<uint8_t>> anchors = [] {
        std::vector<std::vector<uint8_t>> keys;
        std::stringstream list(VT_TRUST_ANCHOR_KEYS);
        std::string text;
        while (std::getline(list, text, ',')) {
            const auto key = base64Decode(text);
            if (key && key->size() == 32)
                keys.push_back(*key);
        }
        return keys;
    }();
    return anchors;
}
