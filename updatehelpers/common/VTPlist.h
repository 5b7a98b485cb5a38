#pragma once

#include "platform/plist/PlistShape.h"

#include <plist/plist.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Small owning helpers over libplist.
struct VTPlistDeleter {
    void operator()(plist_t node) const {
        if (node)
            plist_free(node);
    }
};
using VTPlistPtr = std::unique_ptr<void, VTPlistDeleter>;

namespace VTPlist {

// XML or binary; none when unreadable or beyond the limits, which are checked before the library builds anything.
VTPlistPtr fromMemory(const std::string& bytes, const PlistLimits& limits = PlistLimits::general());
// From the descriptor's current offset (the descriptor stays open), reading no more than the limits allow.
VTPlistPtr readOpenFile(int fd, const PlistLimits& limits = PlistLimits::general());
std::string toBinary(plist_t node);
std::string toXml(plist_t node);

bool isDictionary(plist_t node);
plist_t item(plist_t dictionary, const char* key);  // borrowed; none when absent or not a dictionary
std::optional<std::string> string(plist_t dictionary, const char* key);
std::optional<std::vector<uint8_t>> data(plist_t dictionary, const char* key);
std::optional<int64_t> integer(plist_t dictionary, const char* key);
std::optional<double> real(plist_t dictionary, const char* key);
std::optional<bool> boolean(plist_t dictionary, const char* key);

void setString(plist_t dictionary, const char* key, const std::string& value);
void setData(plist_t dictionary, const char* key, const std::vector<uint8_t>& value);
void setInteger(plist_t dictionary, const char* key, int64_t value);
void setReal(plist_t dictionary, const char* key, double value);
void setBool(plist_t dictionary, const char* key, bool value);

} // namespace VTPlist
