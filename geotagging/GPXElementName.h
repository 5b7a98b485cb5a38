#pragma once

#include <cstdint>
#include <string_view>

// The element names the reader knows, after normalising: spaces and tabs trimmed from both ends, lower-cased.
enum class GPXElement : std::uint8_t {
    Other,
    Empty,
    Gpx,
    Trk,
    Trkseg,
    Trkpt,
    Wpt,
    Name,
    Time,
    Ele,
    Course,
    Speed,
    Fix,
    Sat,
    Hdop,
    Vdop,
    Pdop,
    Desc,
    Cmt,
    Atemp,
    Wtemp,
    Depth,
};

// Classifies a local name given in UTF-8. A short ASCII name is decided on one word; others are case-mapped.
GPXElement classifyGPXElement(std::string_view localName);
// The same for a name that ends at its NUL; looks at no byte past it.
GPXElement classifyGPXElement(const char* localName);
// The same by trimming and case-mapping the whole name, as a reference for the quicker reading above.
GPXElement classifyGPXElementByCaseMapping(std::string_view localName);
