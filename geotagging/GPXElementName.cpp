#include "geotagging/GPXElementName.h"

#include <QString>

#include <cstring>

namespace {

struct Known {
    std::string_view name;
    GPXElement element;
};

constexpr Known knownElements[] = {
    {"gpx", GPXElement::Gpx},       {"trk", GPXElement::Trk},       {"trkseg", GPXElement::Trkseg},
    {"trkpt", GPXElement::Trkpt},   {"wpt", GPXElement::Wpt},       {"name", GPXElement::Name},
    {"time", GPXElement::Time},     {"ele", GPXElement::Ele},       {"course", GPXElement::Course},
    {"speed", GPXElement::Speed},   {"fix", GPXElement::Fix},       {"sat", GPXElement::Sat},
    {"hdop", GPXElement::Hdop},     {"vdop", GPXElement::Vdop},     {"pdop", GPXElement::Pdop},
    {"desc", GPXElement::Desc},     {"cmt", GPXElement::Cmt},       {"atemp", GPXElement::Atemp},
    {"wtemp", GPXElement::Wtemp},   {"depth", GPXElement::Depth},
};
constexpr std::size_t longestKnownName = 6;

GPXElement lookUp(std::string_view lowered)
{
    for (const Known& known : knownElements) {
        if (lowered.size() == known.name.size() && lowered == known.name)
            return known.element;
    }
    return GPXElement::Other;
}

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
    if (name.size() > longestKnownName)
        return GPXElement::Other;
    char lowered[longestKnownName];
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return lookUp(std::string_view(lowered, name.size()));
}
