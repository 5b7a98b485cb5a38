#include "geotagging/GPXElementName.h"

#include <QString>

#include <cstdint>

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

// A lower-cased name of at most eight bytes.
GPXElement lookUpPacked(std::uint64_t key)
{
    switch (key) {
    case packed("gpx"): return GPXElement::Gpx;
    case packed("trk"): return GPXElement::Trk;
    case packed("trkseg"): return GPXElement::Trkseg;
    case packed("trkpt"): return GPXElement::Trkpt;
    case packed("wpt"): return GPXElement::Wpt;
    case packed("name"): return GPXElement::Name;
    case packed("time"): return GPXElement::Time;
    case packed("ele"): return GPXElement::Ele;
    case packed("course"): return GPXElement::Course;
    case packed("speed"): return GPXElement::Speed;
    case packed("fix"): return GPXElement::Fix;
    case packed("sat"): return GPXElement::Sat;
    case packed("hdop"): return GPXElement::Hdop;
    case packed("vdop"): return GPXElement::Vdop;
    case packed("pdop"): return GPXElement::Pdop;
    case packed("desc"): return GPXElement::Desc;
    case packed("cmt"): return GPXElement::Cmt;
    case packed("atemp"): return GPXElement::Atemp;
    case packed("wtemp"): return GPXElement::Wtemp;
    case packed("depth"): return GPXElement::Depth;
    default: return GPXElement::Other;
    }
}

GPXElement lookUp(std::string_view lowered)
{
    if (lowered.size() > packedLength || lowered.find('\0') != std::string_view::npos)
        return GPXElement::Other;
    return lookUpPacked(packed(lowered));
}

// Bytes that send a name to the general path: spaces and tabs are trimmed there, non-ASCII letters case-mapped.
bool needsGeneralPath(unsigned char c) { return c >= 0x80 || c == ' ' || c == '\t'; }

} // namespace

GPXElement classifyGPXElement(std::string_view name)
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

GPXElement classifyGPXElement(const char* name)
{
    // The common case, a short ASCII name, is decided on one word holding its first eight bytes.
    std::uint64_t key = 0;
    std::size_t length = 0;
    for (; length < packedLength && name[length] != '\0'; ++length)
        key |= std::uint64_t{static_cast<unsigned char>(name[length])} << (8 * length);
    if (length == 0)
        return GPXElement::Empty;
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    // Bytes past the name are zero: they match neither a space nor a tab.
    const auto hasByte = [&](unsigned char byte) {
        const std::uint64_t v = key ^ (ones * byte);
        return ((v - ones) & ~v & highBits) != 0;
    };
    if ((key & highBits) != 0 || hasByte(' ') || hasByte('\t'))
        return classifyGPXElement(std::string_view(name));
    if (length == packedLength) {
        for (const char* rest = name + packedLength; *rest; ++rest) {
            if (needsGeneralPath(static_cast<unsigned char>(*rest)))
                return classifyGPXElement(std::string_view(name));
        }
        return GPXElement::Other;  // longer than any known name
    }
    // ASCII only, so no byte carries into the next: the high bit of a byte says ">= 'A'" and "> 'Z'".
    const std::uint64_t atLeastA = key + ones * (0x80 - 'A');
    const std::uint64_t aboveZ = key + ones * (0x80 - 'Z' - 1);
    const std::uint64_t upper = (atLeastA ^ aboveZ) & highBits;
    return lookUpPacked(key | (upper >> 2));
}
