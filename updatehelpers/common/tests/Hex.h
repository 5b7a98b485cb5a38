/*
 * Hex conversions for tests; the vector overload of toHex forwards to the pointer one.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> fromHex(const std::string& hex);
std::string toHex(const uint8_t* data, size_t length);
inline std::string toHex(const std::vector<uint8_t>& data) { return toHex(data.data(), data.size()); }
