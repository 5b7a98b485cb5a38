#include "geotagging/GPXElementName.h"

#include <gtest/gtest.h>

#include <string>

// Both forms of the classifier (a counted name and a NUL-terminated one, as the XML reader passes names) agree.
TEST(GPXElementName, NormalisesAndClassifies)
{
    struct Case {
        const char* name;
        GPXElement expected;
    } const cases[] = {
        {"trkpt", GPXElement::Trkpt},
        {"TRKPT", GPXElement::Trkpt},
        {"TrkSeg", GPXElement::Trkseg},
        {"gpx", GPXElement::Gpx},
        {"wpt", GPXElement::Wpt},
        {"Course", GPXElement::Course},
        {"depth", GPXElement::Depth},
        {"", GPXElement::Empty},
        {" \t ", GPXElement::Empty},
        {"\tdesc ", GPXElement::Desc},
        {"tr\xE2\x84\xAA", GPXElement::Trk},        // KELVIN SIGN lower-cases to "k"
        {"tr\xE2\x84\xAAs\xC3\xA9g", GPXElement::Other},
        {"TR\xE2\x84\xAASEG", GPXElement::Trkseg},  // longer than eight bytes before case mapping
        {"trkpts", GPXElement::Other},
        {"trk pt", GPXElement::Other},
        {"extensions", GPXElement::Other},
        {"TrackPointExtension", GPXElement::Other},
        {"abcdefgh", GPXElement::Other},
        {"abcdefgh\xC3\xA9", GPXElement::Other},
        {"hr", GPXElement::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyGPXElement(std::string_view(c.name)), c.expected) << c.name;
        EXPECT_EQ(classifyGPXElement(c.name), c.expected) << c.name;
    }
}

// A name that is a known one followed by a NUL inside the counted form is no known name.
TEST(GPXElementName, CountedNameWithNulIsOther)
{
    EXPECT_EQ(classifyGPXElement(std::string_view("trk\0x", 5)), GPXElement::Other);
    EXPECT_EQ(classifyGPXElement(std::string_view("gpx\0", 4)), GPXElement::Other);
}
