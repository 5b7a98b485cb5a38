/*
 * Checks Base64 encoding and decoding against known pairs in both directions, then gives the
 * decoder malformed texts that it must refuse.
 */
#include "updatehelpers/common/Base64.h"

#include <gtest/gtest.h>

namespace {

// Turns a refusal into a marker text, which keeps it apart from a successful but empty result.
std::string decoded(const std::string& text) {
    const auto bytes = base64Decode(text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

TEST(Base64, Rfc4648Examples) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), encoded);
        EXPECT_EQ(decoded(encoded), plain);
    }
}

TEST(Base64, StrictDecodingRefusesAnythingOutsideTheAlphabet) {
    // Covers whitespace, wrong lengths (Zm9vYmF has 7 characters, no multiple of 4), misplaced or
    // surplus padding, and the - and _ of the URL-safe alphabet.
    for (const char* bad : {"Zm9v\nYmFy", "Zm9v YmFy", "Zm9vYmF", "Zm9vYmFy=", "Zg=", "Z===", "====", "Zm=v",
                            "Zm9v-mFy", "Zm9v_mFy", " Zm9vYmFy"})
        EXPECT_EQ(decoded(bad), "<none>") << bad;
}

} // namespace
