#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// RFC 4648 base64 with padding. Decoding is strict: no line breaks, blanks or other characters outside the
// alphabet, and the length must be a multiple of four.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);
std::string base64Encode(const uint8_t* data, size_t length);
inline std::string base64Encode(const std::vector<uint8_t>& data) { return base64Encode(data.data(), data.size()); }
