#pragma once

#include <plist/plist.h>

#include <functional>
#include <optional>
#include <string>

// Reading libplist dictionaries whose keys come from outside. The library's key getters (and its dictionary
// iterator when asked for the key) copy a key out as a C string and abort the process when the key holds U+0000,
// which a binary property list can say in a UTF-16 key. Here a key is read from its node with its full length, and
// a key holding U+0000 is refused, so the caller can treat the file as broken. No Qt: the update helpers use it too.
namespace PlistDictionary {

// The UTF-8 text of a dictionary key node; nullopt when it holds U+0000 or is not a key.
std::optional<std::string> keyText(plist_t keyNode);

enum class Walk { Completed, BadKey, Stopped };

// Calls `visit(key, value)` for every entry of `dictionary` in order until it returns false (Stopped). A key that
// cannot be read ends the walk before its entry is visited (BadKey). Anything but a dictionary has no entries.
Walk forEach(plist_t dictionary, const std::function<bool(std::string key, plist_t value)>& visit);

} // namespace PlistDictionary
