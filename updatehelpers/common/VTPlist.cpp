/*
 * Reads and writes property lists through libplist. Bytes pass the size and shape checks in
 * fromMemory before the parser sees them, and readOpenFile bounds its input and then takes the
 * same way. The typed getters share itemOfType, so a missing key, a value of another type and a
 * node that is no dictionary all answer none. The setters create a node and hand it over to the
 * dictionary.
 */
#include "updatehelpers/common/VTPlist.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace VTPlist {

VTPlistPtr fromMemory(const std::string& bytes, const PlistLimits& limits) {
    // The parser takes a 32-bit length, so larger input is refused before the cast could cut it
    // short.
    if (bytes.empty() || bytes.size() > 0xffffffffu || checkPlistShape(bytes, limits))
        return nullptr;
    plist_t node = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &node);
    return VTPlistPtr(node);
}

// Reads from the descriptor's current position and leaves it open for the caller.
VTPlistPtr readOpenFile(int fd, const PlistLimits& limits) {
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, size_t(got));
        // Checked after each chunk, so memory use passes maxBytes by at most 8192 bytes; input of
        // exactly maxBytes is still accepted.
        if (bytes.size() > limits.maxBytes)
            return nullptr;
    }
    return fromMemory(bytes, limits);
}

namespace {

// Runs one of the library's writers and hands back a copy of its buffer, which it frees.
template <class Write, class Release>
std::string serialized(plist_t node, Write write, Release release) {
    char* out = nullptr;
    uint32_t length = 0;
    write(node, &out, &length);
    // Copied by length, not up to a terminator, because binary output may contain zero bytes. No
    // buffer gives an empty string.
    std::string bytes(out ? out : "", out ? length : 0);
    release(out);
    return bytes;
}

} // namespace

std::string toBinary(plist_t node) { return serialized(node, plist_to_bin, plist_to_bin_free); }

std::string toXml(plist_t node) { return serialized(node, plist_to_xml, plist_to_xml_free); }

bool isDictionary(plist_t node) { return node && plist_get_node_type(node) == PLIST_DICT; }

// The returned node still belongs to the dictionary: the caller must not free it or use it after
// the dictionary is gone.
plist_t item(plist_t dictionary, const char* key) {
    if (!isDictionary(dictionary))
        return nullptr;
    return plist_dict_get_item(dictionary, key);
}

namespace {

// The value under `key` when it is of the given type, else null.
plist_t itemOfType(plist_t dictionary, const char* key, plist_type type) {
    plist_t node = item(dictionary, key);
    // The type is checked here because the getters below read the value without checking it again.
    return node && plist_get_node_type(node) == type ? node : nullptr;
}

} // namespace

std::optional<std::string> string(plist_t dictionary, const char* key) {
    plist_t node = itemOfType(dictionary, key, PLIST_STRING);
    if (!node)
        return std::nullopt;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return std::string(text ? text : "", text ? size_t(length) : 0);
}

std::optional<std::vector<uint8_t>> data(plist_t dictionary, const char* key) {
    plist_t node = itemOfType(dictionary, key, PLIST_DATA);
    if (!node)
        return std::nullopt;
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes);
    // A null pointer makes both ends equal, which gives an empty vector rather than none.
    return std::vector<uint8_t>(begin, begin + (bytes ? length : 0));
}

std::optional<int64_t> integer(plist_t dictionary, const char* key) {
    plist_t node = itemOfType(dictionary, key, PLIST_UINT);
    if (!node)
        return std::nullopt;
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return int64_t(value);
}

std::optional<double> real(plist_t dictionary, const char* key) {
    plist_t node = itemOfType(dictionary, key, PLIST_REAL);
    if (!node)
        return std::nullopt;
    double value = 0;
    plist_get_real_val(node, &value);
    return value;
}

// None means there is no boolean under the key, which callers can tell apart from a stored false.
std::optional<bool> boolean(plist_t dictionary, const char* key) {
    plist_t node = itemOfType(dictionary, key, PLIST_BOOLEAN);
    if (!node)
        return std::nullopt;
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

// As in the other setters, the dictionary takes ownership of the new node and drops a value
// already under the key, so nothing is freed here.
void setString(plist_t dictionary, const char* key, const std::string& value) {
    plist_dict_set_item(dictionary, key, plist_new_string(value.c_str()));
}

void setData(plist_t dictionary, const char* key, const std::vector<uint8_t>& value) {
    plist_dict_set_item(dictionary, key,
                        plist_new_data(reinterpret_cast<const char*>(value.data()), uint64_t(value.size())));
}

void setInteger(plist_t dictionary, const char* key, int64_t value) {
    // A negative value is stored as its unsigned 64-bit pattern, -1 as 18446744073709551615, and
    // the cast in integer() turns that back into -1.
    plist_dict_set_item(dictionary, key, plist_new_uint(uint64_t(value)));
}

void setReal(plist_t dictionary, const char* key, double value) {
    plist_dict_set_item(dictionary, key, plist_new_real(value));
}

void setBool(plist_t dictionary, const char* key, bool value) {
    plist_dict_set_item(dictionary, key, plist_new_bool(value ? 1 : 0));
}

} // namespace VTPlist
