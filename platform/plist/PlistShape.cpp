/*
 * Measures an encoded property list against a set of limits without building it, and answers with
 * the reason for a refusal or with none. checkPlistShape compares the size first, then picks a
 * reader by the leading bytes. BinaryShape takes its sizes and offsets from the trailer, proves
 * them against the input length, and only then walks the objects from the top one with a stack of
 * its own; objectAt relies on those proven members. checkXml instead scans the text once with two
 * counters, for elements and for open depth.
 */
#include "platform/plist/PlistShape.h"

#include <cstring>
#include <vector>

// These come to 16 MiB encoded, 262144 nodes and 32 MiB of built text and data. binaryOnly keeps
// its default, so both forms are accepted.
PlistLimits PlistLimits::general() {
    PlistLimits limits;
    limits.maxBytes = 16u << 20;
    limits.maxDepth = 32;
    limits.maxNodes = 1u << 18;
    limits.maxExpandedBytes = 32u << 20;
    return limits;
}

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;

// Shifts in one byte at a time, so the bytes 01 02 give 1 * 256 + 2 = 258. The result holds eight
// bytes, so callers keep size at 8 or less.
uint64_t bigEndian(const uint8_t* p, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | p[i];
    return value;
}

bool validIntegerSize(size_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// One object of a binary list as found at its offset.
struct Object {
    enum Kind { Leaf, Array, Dictionary, Text } kind = Leaf;
    uint64_t count = 0;          // references of a container; payload bytes of a leaf as built
    uint64_t referencesAt = 0;   // where a container's references begin
};

class BinaryShape {
public:
    // Only refers to both arguments, so the bytes and the limits must outlive this object.
    BinaryShape(std::string_view bytes, const PlistLimits& limits)
        : data_(reinterpret_cast<const uint8_t*>(bytes.data())), size_(bytes.size()), limits_(limits) {}

    std::optional<std::string> check() {
        // At least 8 + 32 = 40 bytes are needed; with fewer than 32 the trailer's address would
        // lie before the data.
        if (size_ < kHeaderSize + kTrailerSize)
            return std::string("a binary property list too short for its trailer");
        const uint8_t* trailer = data_ + size_ - kTrailerSize;
        offsetSize_ = trailer[6];
        referenceSize_ = trailer[7];
        objectCount_ = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        offsetTable_ = bigEndian(trailer + 24, 8);
        // This also keeps a zero away from the divisions by these sizes, below and in objectAt.
        if (!validIntegerSize(offsetSize_) || !validIntegerSize(referenceSize_))
            return std::string("a binary property list with a damaged trailer");
        if (objectCount_ == 0 || objectCount_ > limits_.maxNodes)
            return "a binary property list of " + std::to_string(objectCount_) + " objects";
        const uint64_t tableEnd = size_ - kTrailerSize;
        // The order matters: the table's start is proved to be no later than its end, so the
        // subtraction cannot wrap, and dividing instead of multiplying keeps a huge count from
        // overflowing. With 100 bytes of room and 2-byte offsets, at most 50 objects pass.
        if (top >= objectCount_ || offsetTable_ < kHeaderSize || offsetTable_ > tableEnd
            || objectCount_ > (tableEnd - offsetTable_) / offsetSize_)
            return std::string("a binary property list with a damaged offset table");
        return walk(top);
    }

private:
    // Decodes the object numbered index, which must be below objectCount_, and proves that its
    // whole extent ends before the offset table. A container comes back with the place and number
    // of its references, which are not followed here. On failure *problem is set and walk passes
    // it on.
    std::optional<Object> objectAt(uint64_t index, std::string* problem) const {
        const uint64_t offset = bigEndian(data_ + offsetTable_ + index * offsetSize_, offsetSize_);
        // The offset comes from the input and may point anywhere. After this test room is at least
        // 1, so the type byte can be read.
        if (offset < kHeaderSize || offset >= offsetTable_) {
            *problem = "an object outside the property list";
            return std::nullopt;
        }
        const uint8_t* p = data_ + offset;
        const uint64_t room = offsetTable_ - offset;  // bytes from the object to the offset table
        const unsigned type = p[0] >> 4, info = p[0] & 0x0f;
        uint64_t header = 1;
        // Gives the count and, in the long form, moves header past the length bytes, so it has to
        // run before fits. In 5F 10 14 the low bits 0xF say that a length follows, 0x10 announces
        // a one-byte integer, 0x14 is 20, and header becomes 3.
        auto length = [&]() -> std::optional<uint64_t> {
            if (info != 0x0f)
                return info;
            // The length follows as an integer object of 1, 2, 4 or 8 bytes.
            if (room < 2 || (p[1] >> 4) != 0x1 || (p[1] & 0x0f) > 3)
                return std::nullopt;
            const uint64_t bytes = uint64_t(1) << (p[1] & 0x0f);
            if (room < 2 + bytes)
                return std::nullopt;
            header = 2 + bytes;
            return bigEndian(p + 2, size_t(bytes));
        };
        // header is at most room by now, so the subtraction cannot wrap, and the division avoids
        // computing count * unit, which could.
        auto fits = [&](uint64_t count, uint64_t unit) {
            return count <= (room - header) / unit;
        };
        Object object;
        switch (type) {
        case 0x0:  // false and true only
            if (info == 0x8 || info == 0x9)
                return object;
            break;
        case 0x1:  // integers of 1 to 16 bytes
            // The low four bits are a power of two: 0x13 is an integer of 8 bytes and needs 9 with
            // its type byte. Numbers leave count at 0 and so add nothing to the expanded bytes.
            if (info <= 4 && room >= 1 + (uint64_t(1) << info))
                return object;
            break;
        case 0x2:  // reals of 4 or 8 bytes
            if ((info == 2 || info == 3) && room >= 1 + (uint64_t(1) << info))
                return object;
            break;
        case 0x3:  // dates
            if (info == 3 && room >= 9)
                return object;
            break;
        case 0x4:  // data
        case 0x5:  // ASCII text
        case 0x6: {  // UTF-16 text
            const auto count = length();
            const uint64_t unit = type == 0x6 ? 2 : 1;
            if (!count || !fits(*count, unit))
                break;
            // Text is kept apart from data because walk accepts nothing else as a dictionary key.
            object.kind = type == 0x4 ? Object::Leaf : Object::Text;
            // UTF-16 becomes at most three bytes of UTF-8 per unit.
            object.count = type == 0x6 ? *count * 3 : *count;
            return object;
        }
        case 0xa:    // arrays
        case 0xd: {  // dictionaries: the keys' references, then the values'
            const auto count = length();
            // Three pairs make 6 references. Doubling a huge count can wrap, so the condition
            // below tests the undoubled count before it asks fits.
            const uint64_t references = count && type == 0xd ? *count * 2 : count.value_or(0);
            if (!count || (type == 0xd && *count > UINT64_MAX / 2) || !fits(references, referenceSize_))
                break;
            object.kind = type == 0xa ? Object::Array : Object::Dictionary;
            object.count = references;
            object.referencesAt = offset + header;
            return object;
        }
        default:
            break;
        }
        *problem = "an object of a kind or size the property list may not hold";
        return std::nullopt;
    }

    // Goes depth first with an explicit stack, so deep nesting takes heap memory and not call
    // stack. An object is visited once per reference to it, which makes the totals match the nodes
    // the library would build.
    std::optional<std::string> walk(uint64_t top) {
        struct Pending {
            uint64_t index;
            uint32_t depth;
            bool key;
        };
        // Containers seen so far: each may be reached once.
        std::vector<bool> seen(size_t(objectCount_), false);
        std::vector<Pending> pending{{top, 1, false}};
        uint64_t nodes = 0, expanded = 0;
        std::string problem;
        while (!pending.empty()) {
            const Pending at = pending.back();
            pending.pop_back();
            if (at.depth > limits_.maxDepth)
                return "a property list deeper than " + std::to_string(limits_.maxDepth) + " levels";
            if (++nodes > limits_.maxNodes)
                return "a property list of more than " + std::to_string(limits_.maxNodes) + " nodes";
            const auto object = objectAt(at.index, &problem);
            if (!object)
                return problem;
            if (at.key && object->kind != Object::Text)
                return std::string("a dictionary key that is not text");
            if (object->kind == Object::Leaf || object->kind == Object::Text) {
                // Added again at each visit: a string of 1000 bytes with three references adds
                // 3000, and 100 UTF-16 units add 300.
                expanded += object->count;
                if (expanded > limits_.maxExpandedBytes)
                    return "a property list of more than " + std::to_string(limits_.maxExpandedBytes)
                           + " bytes of text and data";
                continue;
            }
            // A container is marked before its children are pushed, so one that contains itself is
            // caught on its second visit. Leaves never get here and may be shared.
            if (seen[size_t(at.index)])
                return std::string("a property list whose containers do not form a tree");
            seen[size_t(at.index)] = true;
            for (uint64_t i = 0; i < object->count; ++i) {
                const uint64_t child = bigEndian(data_ + object->referencesAt + i * referenceSize_, referenceSize_);
                // objectAt and seen take the index without a test of their own, so it must be
                // checked before it is pushed.
                if (child >= objectCount_)
                    return std::string("a reference outside the property list");
                // With 3 pairs count is 6, so references 0 to 2 are keys and 3 to 5 are values.
                const bool key = object->kind == Object::Dictionary && i < object->count / 2;
                pending.push_back({child, at.depth + 1, key});
            }
        }
        return std::nullopt;
    }

    const uint8_t* data_;
    size_t size_;
    const PlistLimits& limits_;
    size_t offsetSize_ = 0;
    size_t referenceSize_ = 0;
    uint64_t objectCount_ = 0;
    uint64_t offsetTable_ = 0;
};

// compare cuts the range at the end of the input, so a prefix broken off there is unequal and
// nothing past the end is read. The position must not exceed the size.
bool startsWith(std::string_view bytes, size_t at, const char* text) {
    return bytes.compare(at, strlen(text), text) == 0;
}

// The XML form: elements counted and their nesting measured in one pass; no entity beyond the predefined ones.
std::optional<std::string> checkXml(std::string_view bytes, const PlistLimits& limits) {
    // Well-formedness is not judged here: input without a tag, or with elements still open at the
    // end, passes.
    uint64_t nodes = 0;
    uint32_t depth = 0;
    // The <plist> element wraps the top object, so XML nests one level deeper than the list it holds.
    const uint32_t maxDepth = limits.maxDepth + 1;
    for (size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (c == '&') {
            const size_t end = bytes.find(';', at);
            // The distance limit leaves room for a name of up to 11 characters and keeps a stray
            // ampersand from matching a far semicolon.
            if (end == std::string_view::npos || end - at > 12)
                return std::string("an XML property list with an unfinished entity");
            const std::string_view name = bytes.substr(at + 1, end - at - 1);
            const bool predefined = name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
            const bool character = name.size() >= 2 && name[0] == '#';
            if (!predefined && !character)
                return std::string("an XML property list with an entity of its own");
            at = end + 1;
            continue;
        }
        if (c != '<') {
            ++at;
            continue;
        }
        auto skipTo = [&](const char* terminator) {
            const size_t end = bytes.find(terminator, at);
            if (end == std::string_view::npos)
                return false;
            at = end + strlen(terminator);
            return true;
        };
        if (startsWith(bytes, at, "<?")) {
            if (!skipTo("?>"))
                return std::string("an unfinished XML declaration");
        } else if (startsWith(bytes, at, "<!--")) {
            if (!skipTo("-->"))
                return std::string("an unfinished XML comment");
        } else if (startsWith(bytes, at, "<![CDATA[")) {
            // Skipped as a whole, since ampersands and angle brackets in such a block are plain
            // characters and must not be counted.
            if (!skipTo("]]>"))
                return std::string("an unfinished XML character block");
        } else if (startsWith(bytes, at, "<!DOCTYPE")) {
            const size_t end = bytes.find('>', at);
            // When there is no '[' find gives npos, which is never below end. A bracket before the
            // '>' opens an internal subset, the place where entities can be declared.
            if (end == std::string_view::npos || bytes.find('[', at) < end)
                return std::string("an XML property list with a document type of its own");
            at = end + 1;
        } else if (startsWith(bytes, at, "<!")) {
            // Has to come after the comment, CDATA and DOCTYPE branches, which begin with the same
            // two characters.
            return std::string("an XML property list with a declaration of its own");
        } else if (startsWith(bytes, at, "</")) {
            if (depth == 0)
                return std::string("an XML property list that closes more elements than it opens");
            --depth;
            if (!skipTo(">"))
                return std::string("an unfinished XML element");
        } else {
            const size_t end = bytes.find('>', at);
            if (end == std::string_view::npos)
                return std::string("an unfinished XML element");
            // A self-closing element counts as a node but leaves depth alone, because no end tag
            // follows to lower it again.
            const bool empty = bytes[end - 1] == '/';
            at = end + 1;
            // One more than the limit, because <plist> is counted here although it is no node of
            // the list.
            if (++nodes > limits.maxNodes + 1)
                return "a property list of more than " + std::to_string(limits.maxNodes) + " nodes";
            if (!empty && ++depth > maxDepth)
                return "a property list deeper than " + std::to_string(limits.maxDepth) + " levels";
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> checkPlistShape(std::string_view bytes, const PlistLimits& limits) {
    if (bytes.size() > limits.maxBytes)
        return "a property list of more than " + std::to_string(limits.maxBytes) + " bytes";
    // The library reads a list as binary exactly when it starts so, else as XML.
    if (bytes.size() >= kHeaderSize && bytes.compare(0, kHeaderSize, "bplist00") == 0)
        return BinaryShape(bytes, limits).check();
    if (limits.binaryOnly)
        return std::string("not a binary property list");
    return checkXml(bytes, limits);
}
