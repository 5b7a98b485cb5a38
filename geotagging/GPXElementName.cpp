#include "geotagging/GPXElementName.h"

#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// A name of up to eight bytes as one word, first byte lowest, so that the known names compare as integers.
constexpr std::uint64_t packed(std::string_view name)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return key;
}
constexpr std::size_t packedLength = 8;
static_assert(std::endian::native == std::endian::little, "names are packed first byte lowest");

struct KnownName {
    std::string_view name;
    GPXElement element;
};
constexpr KnownName knownNames[] = {
    {"gpx", GPXElement::Gpx},       {"trk", GPXElement::Trk},     {"trkseg", GPXElement::Trkseg},
    {"trkpt", GPXElement::Trkpt},   {"wpt", GPXElement::Wpt},     {"name", GPXElement::Name},
    {"time", GPXElement::Time},     {"ele", GPXElement::Ele},     {"course", GPXElement::Course},
    {"speed", GPXElement::Speed},   {"fix", GPXElement::Fix},     {"sat", GPXElement::Sat},
    {"hdop", GPXElement::Hdop},     {"vdop", GPXElement::Vdop},   {"pdop", GPXElement::Pdop},
    {"desc", GPXElement::Desc},     {"cmt", GPXElement::Cmt},     {"atemp", GPXElement::Atemp},
    {"wtemp", GPXElement::Wtemp},   {"depth", GPXElement::Depth},
};

// The known names sit in a table of 32 slots, one each, found by multiplying the packed name: one load and one
// comparison instead of a chain of unpredictable branches.
constexpr std::uint64_t slotMultiplier = 0x20895b9c103e21ef;
constexpr std::size_t slotOf(std::uint64_t key) { return static_cast<std::size_t>((key * slotMultiplier) >> 59); }

struct Slot {
    std::uint64_t key = 0;
    GPXElement element = GPXElement::Other;
};

constexpr std::array<Slot, 32> makeSlots()
{
    std::array<Slot, 32> slots{};
    for (const KnownName& known : knownNames)
        slots[slotOf(packed(known.name))] = {packed(known.name), known.element};
    return slots;
}
constexpr std::array<Slot, 32> slots = makeSlots();

constexpr bool eachNameHasItsSlot()
{
    for (const KnownName& known : knownNames) {
        if (slots[slotOf(packed(known.name))].element != known.element)
            return false;
    }
    return true;
}
static_assert(eachNameHasItsSlot(), "two known names share a slot: choose another multiplier");

// A lower-cased name of at most eight bytes.
GPXElement lookUpPacked(std::uint64_t key)
{
    const Slot& slot = slots[slotOf(key)];
    return slot.key == key ? slot.element : GPXElement::Other;
}

GPXElement lookUp(std::string_view lowered)
{
    if (lowered.size() > packedLength || lowered.find('\0') != std::string_view::npos)
        return GPXElement::Other;
    return lookUpPacked(packed(lowered));
}

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x8080808080808080;

std::uint64_t word(const char* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The packed form of a name of one to eight bytes, from two loads that may overlap (an overlapping byte is the same
// byte in both).
std::uint64_t packedShort(const char* name, std::size_t length)
{
    if (length >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, name, sizeof low);
        std::memcpy(&high, name + length - 4, sizeof high);
        return low | (std::uint64_t{high} << (8 * (length - 4)));
    }
    const auto byte = [name](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i); };
    return byte(0) | byte(length / 2) | byte(length - 1);
}

// Whether a word of name bytes (zero bytes past a short name) holds a byte that sends the name to the general path:
// spaces and tabs are trimmed there, non-ASCII letters case-mapped.
bool needsGeneralPath(std::uint64_t bytes)
{
    const auto hasByte = [bytes](unsigned char byte) {
        const std::uint64_t v = bytes ^ (ones * byte);
        return ((v - ones) & ~v & highBits) != 0;
    };
    return (bytes & highBits) != 0 || hasByte(' ') || hasByte('\t');
}

// A name of one to eight ASCII bytes without NUL, packed: lower-cases it and looks it up.
GPXElement classifyPackedASCII(std::uint64_t key)
{
    // ASCII only, so no byte carries into the next: the high bit of a byte says ">= 'A'" and "> 'Z'".
    const std::uint64_t atLeastA = key + ones * (0x80 - 'A');
    const std::uint64_t aboveZ = key + ones * (0x80 - 'Z' - 1);
    const std::uint64_t upper = (atLeastA ^ aboveZ) & highBits;
    return lookUpPacked(key | (upper >> 2));
}

} // namespace

GPXElement classifyGPXElementByCaseMapping(std::string_view name)
{
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    if (name.empty())
        return GPXElement::Empty;

    bool ascii = true;
    for (char c : name)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) {
        // Full case mapping can turn a non-ASCII letter into an ASCII one (KELVIN SIGN becomes "k").
        const QByteArray lowered = QString::fromUtf8(name.data(), static_cast<int>(name.size())).toLower().toUtf8();
        return lookUp(std::string_view(lowered.constData(), static_cast<std::size_t>(lowered.size())));
    }
    if (name.size() > packedLength)
        return GPXElement::Other;
    char lowered[packedLength];
    for (std::size_t i = 0; i < name.size(); ++i)
        lowered[i] = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + ('a' - 'A')) : name[i];
    return lookUp(std::string_view(lowered, name.size()));
}

GPXElement classifyGPXElement(std::string_view name)
{
    // The common case, a short ASCII name, is decided on one word holding its bytes, read without a byte loop.
    const std::size_t length = name.size();
    if (length == 0)
        return GPXElement::Empty;
    if (length > packedLength) {
        // Longer than any known name: only spaces, tabs or non-ASCII letters could bring it down to one.
        for (std::size_t at = 0;; at += packedLength) {
            if (at > length - packedLength)
                at = length - packedLength;  // the last word overlaps the one before
            if (needsGeneralPath(word(name.data() + at)))
                return classifyGPXElementByCaseMapping(name);
            if (at == length - packedLength)
                return GPXElement::Other;
        }
    }
    const std::uint64_t key = packedShort(name.data(), length);
    if (needsGeneralPath(key))
        return classifyGPXElementByCaseMapping(name);
    // A NUL within the name (bytes past it are zero too, so they are made non-zero first) makes it no known name.
    const std::uint64_t past = length == packedLength ? 0 : ~std::uint64_t{0} << (8 * length);
    const std::uint64_t padded = key | past;
    if (((padded - ones) & ~padded & highBits) != 0)
        return GPXElement::Other;
    return classifyPackedASCII(key);
}

GPXElement classifyGPXElement(const char* name)
{
    // The reader's names end at their NUL: a short one is packed while it is measured, a byte at a time, so that
    // nothing past its end is read and no general string scan is called for it.
    std::uint64_t key = 0;
    std::size_t length = 0;
    for (; length < packedLength && name[length] != '\0'; ++length)
        key |= std::uint64_t{static_cast<unsigned char>(name[length])} << (8 * length);
    if (length == 0)
        return GPXElement::Empty;
    if (length == packedLength && name[packedLength] != '\0')
        return classifyGPXElement(std::string_view(name));
    if (needsGeneralPath(key))
        return classifyGPXElementByCaseMapping(std::string_view(name, length));
    return classifyPackedASCII(key);
}
