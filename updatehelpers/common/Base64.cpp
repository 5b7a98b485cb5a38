/*
 * Converts between bytes and base64 text, four characters for three bytes, by way of a 24-bit
 * group. Both directions work on whole groups and treat the final one specially, because '=' there
 * marks bytes that don't exist. Decoding gives up with nullopt at the first character that breaks
 * the rules.
 */
#include "updatehelpers/common/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    // Empty text passes this test and decodes to an empty vector, which differs from the nullopt
    // of a failure.
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        const bool last = i + 4 == text.size();
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int v = valueOf(c);
            if (v < 0) {
                // '=' counts as zero bits only inside the padding found at the end. "TQ==" has
                // padding 2, so positions 2 and 3 pass and one byte, 0x4D, comes out; "AB=C" has
                // padding 0 and is rejected.
                if (!(last && c == '=' && j >= 4 - padding))
                    return std::nullopt;
                v = 0;
            }
            group = group << 6 | uint32_t(v);
        }
        out.push_back(uint8_t(group >> 16));
        if (!(last && padding == 2))
            out.push_back(uint8_t(group >> 8));
        if (!(last && padding >= 1))
            out.push_back(uint8_t(group));
    }
    return out;
}

std::string base64Encode(const uint8_t* data, size_t length) {
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        // Absent bytes enter as zero bits, and reading them is avoided because they lie beyond the
        // input.
        const uint32_t group = uint32_t(data[i]) << 16 | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0)
                               | (left > 2 ? uint32_t(data[i + 2]) : 0);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}
