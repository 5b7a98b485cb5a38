#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How large a property list from outside may be, in the form the property-list library would build it. The library
// makes a node for every reference to an object, so a binary list whose arrays each refer twice to the next one
// becomes 2^depth nodes from a few hundred bytes; these bounds are checked on the encoded bytes first.
struct PlistLimits {
    size_t maxBytes = 0;             // the encoded form
    uint32_t maxDepth = 0;           // levels of nodes, the top object at level 1
    uint64_t maxNodes = 0;           // nodes built, dictionary keys included
    uint64_t maxExpandedBytes = 0;   // bytes of strings and data built
    bool binaryOnly = false;         // refuse the XML form

    // Anything the update helpers read without a tighter bound of its own (an information list, a signing tool's
    // file).
    static PlistLimits general();
};

// Checks a property list's shape before the library builds anything, in time and memory bounded by its size:
// the binary form's trailer, offset table, object extents and references are read here; its containers must form
// a tree (a container referred to twice, or a cycle, is refused), while a string, number or data object may be
// shared and counts once per reference. The XML form may hold no entity declarations and no entity but the five
// predefined ones and character references. Answers none when the list stays within the limits, else why not.
std::optional<std::string> checkPlistShape(std::string_view bytes, const PlistLimits& limits);
