#include "geotagging/GPXElementName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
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
        {"a", GPXElement::Other},
        {"Ele", GPXElement::Ele},
        {"SAT", GPXElement::Sat},
        {"wtEmp", GPXElement::Wtemp},
        {"abcdefg", GPXElement::Other},
        {"trk        ", GPXElement::Trk},  // longer than eight bytes with the spaces
        {"\t\t\t\t\t\t\tgpx", GPXElement::Gpx},
        {"abcdefghijklmnop", GPXElement::Other},
        {"abcdefghijklmnop ", GPXElement::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyGPXElement(std::string_view(c.name)), c.expected) << c.name;
        EXPECT_EQ(classifyGPXElement(c.name), c.expected) << c.name;
        EXPECT_EQ(classifyGPXElementByCaseMapping(c.name), c.expected) << c.name;
    }
}

// A name that is a known one followed by a NUL inside the counted form is no known name.
TEST(GPXElementName, CountedNameWithNulIsOther)
{
    for (const std::string_view name : {std::string_view("trk\0x", 5), std::string_view("gpx\0", 4),
                                        std::string_view("\0gpx", 4), std::string_view("trkseg\0\0", 8),
                                        std::string_view("trkpt\0", 6), std::string_view("gpx\0\0\0\0\0\0", 9)}) {
        EXPECT_EQ(classifyGPXElement(name), GPXElement::Other) << name.size();
        EXPECT_EQ(classifyGPXElementByCaseMapping(name), GPXElement::Other) << name.size();
    }
}

// Names are read a word at a time; on names of every length made of the bytes that matter (letters of known names
// in both cases, spaces, tabs, NULs, the bytes of a non-ASCII letter) that agrees with trimming and case-mapping
// them.
TEST(GPXElementName, WordwiseReadingAgreesWithCaseMapping)
{
    static constexpr char alphabet[] = {'t', 'R', 'k', 'p', 'E', 'l', 'e', 'g', 's', 'x', ' ', '\t', '\xE2', '\x84',
                                        '\xAA', '\xC3', '\xA9', '\0'};
    std::mt19937_64 next(0x9E3779B97F4A7C15);
    const auto randomText = [&](std::size_t maxLength) {
        std::string text(next() % (maxLength + 1), ' ');
        for (char& c : text)
            c = alphabet[next() % sizeof alphabet];
        return text;
    };
    for (int i = 0; i < 50000; ++i) {
        std::string name = randomText(20);
        if (i % 2 == 0) {  // often a known name with a little around it
            static constexpr const char* known[] = {"trkpt", "TRKSEG", "ele", "Time", "depth", "gpx", "wpt", "Fix"};
            name = randomText(2) + known[next() % std::size(known)] + randomText(2);
        }
        const GPXElement expected = classifyGPXElementByCaseMapping(name);
        ASSERT_EQ(classifyGPXElement(std::string_view(name)), expected) << name;
        ASSERT_EQ(classifyGPXElement(name.c_str()), classifyGPXElementByCaseMapping(name.c_str())) << name;
    }
}

