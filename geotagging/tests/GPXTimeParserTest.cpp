/*
 * Checks the reading of track log dates into seconds since 1970, first on a table of accepted and
 * refused texts, then on random ones. The random test needs no expected values: it reads each text
 * in two equivalent spellings and compares the results.
 */
#include "geotagging/GPXTimeParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <cstdio>
#include <string>

TEST(GPXTimeParser, ReadsTheThreeFormatsInOrder)
{
    const double base = 1577872800;  // 2020-01-01T10:00:00Z
    // An expected nullopt means that the text must be refused. An offset is subtracted from the
    // written clock: 12:30 at +02:30 is 10:00 UTC, which is base. The leap second 23:59:60 rolls
    // over to midnight, ten hours or 36000 s before base.
    struct Case {
        const char* text;
        std::optional<double> expected;
    } const cases[] = {
        {"2020-01-01T10:00:00Z", base},
        {"2020-01-01T10:00:00.5Z", base + 0.5},
        {"2020-01-01T10:00:00.123456Z", base + 0.123456},
        {"2020-01-01t10:00:00z", base},
        {"2020-01-01T12:30:00+02:30", base},
        {"2020-01-01T05:00:00-05:00", base},
        {"2020-01-01T05:00:00-0500", base},
        {"2019-12-31T23:59:60Z", base - 36000},
        {"2020-02-29T00:00:00Z", 1582934400},
        {"1969-12-31T23:59:59Z", -1},
        {"Jan 01, 2020 10:00:00 AM", base},
        {"Jan 1, 2020 10:00:00 am", base},
        {"January 01, 2020 10:00:00 AM", base},
        {"Jan 01, 2020 10:00:00 PM", base + 12 * 3600},
        {"2020-01-01T10:00:00", std::nullopt},
        {"2020-01-01T10:00:00.Z", std::nullopt},
        {"2020-01-01 10:00:00Z", std::nullopt},
        {"2020-13-01T10:00:00Z", std::nullopt},
        {"2021-02-29T10:00:00Z", std::nullopt},
        {"2020-01-01T24:00:00Z", std::nullopt},
        {"2020-01-01T10:00:00+25:00", std::nullopt},
        {"2020-01-01T10:00:00Z trailing", std::nullopt},
        {"Jan 01, 2020 10:00:00", std::nullopt},
        {"Jan 01, 2020 10:00:00 AM and more", std::nullopt},
        {"", std::nullopt},
        {"\xff\xfe", std::nullopt},
    };
    // One parser reads all the cases, so anything a text left behind in it would show in a later
    // case.
    GPXTimeParser parser;
    for (const Case& c : cases) {
        const auto date = parser.parse(c.text);
        ASSERT_EQ(date.has_value(), c.expected.has_value()) << c.text;
        if (date) {
            // Doubles of this size are about 2.4e-7 apart, so a fraction such as .123456 cannot be
            // met exactly.
            EXPECT_NEAR(*date, *c.expected, 1e-6) << c.text;
        }
    }
}

TEST(GPXTimeParser, TellsWhetherFractionalSecondsWereWritten)
{
    // The flag tells what was written, not the value: a fraction of .0 counts.
    EXPECT_TRUE(GPXTimeParser::parseInternetDateTime("2020-01-01T10:00:00.0Z")->hasFractionalSeconds);
    EXPECT_FALSE(GPXTimeParser::parseInternetDateTime("2020-01-01T10:00:00Z")->hasFractionalSeconds);
}

// The plain UTC form ("…:SSZ") has a quicker reading; it gives what the general reading gives for the same instant
// written with an offset of zero, on random texts of that shape with fields in and out of range and stray bytes.
TEST(GPXTimeParser, PlainUTCReadsAsWithAZeroOffset)
{
    // The fixed seed repeats the same generator sequence on each run. The order of the next()
    // calls within one argument list is up to the compiler, so the texts may differ between
    // compilers.
    std::mt19937_64 next(0x2545F4914F6CDD1D);
    char text[32];
    for (int i = 0; i < 20000; ++i) {
        // The ranges reach just past the valid ones: months 0 to 13, days 0 to 32, hours 0 to 25,
        // minutes and seconds 0 to 61.
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(next() % 10000),
                      static_cast<int>(next() % 14), static_cast<int>(next() % 33), static_cast<int>(next() % 26),
                      static_cast<int>(next() % 62), static_cast<int>(next() % 62));
        // About one text in eight gets a stray character at one of its 20 positions, which may be
        // the final Z.
        if (next() % 8 == 0)
            text[next() % 20] = "0-T:Zt z/"[next() % 9];
        const std::string plain(text);
        if (plain.back() != 'Z' && plain.back() != 'z')
            continue;
        // The first 19 characters are everything before the Z.
        const std::string withOffset = plain.substr(0, 19) + "+00:00";
        const auto fast = GPXTimeParser::parseInternetDateTime(plain);
        const auto general = GPXTimeParser::parseInternetDateTime(withOffset);
        ASSERT_EQ(fast.has_value(), general.has_value()) << plain;
        if (fast) {
            ASSERT_EQ(fast->date, general->date) << plain;
            ASSERT_FALSE(fast->hasFractionalSeconds);
        }
    }
}
