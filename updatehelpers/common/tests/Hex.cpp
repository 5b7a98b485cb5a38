/*
 * Converts between bytes and hexadecimal text, two digits to a byte with the high half first.
 * Reading takes digits of either case and throws on other characters; writing gives lower case.
 */
#include "updatehelpers/common/tests/Hex.h"

#include <stdexcept>

std::vector<uint8_t> fromHex(const std::string& hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw std::invalid_argument("bad hex");
    };
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    // The bound leaves out an unpaired last digit: "abc" gives the single byte 0xAB.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

std::string toHex(const uint8_t* data, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
