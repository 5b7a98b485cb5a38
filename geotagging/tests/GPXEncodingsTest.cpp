/*
 * Checks that track names survive decoding from the single-byte encodings a log may declare, and
 * that encodings the parser can't read are refused with a telling log line. Each case goes through
 * encodedLog, which wraps raw bytes in a small document, and readLog, which parses it and returns
 * the result, the first track's name and the captured output.
 */
#include "GPXDump.h"

#include "geotagging/GPXParser.h"

#include <gtest/gtest.h>

namespace {

const QUrl url = QUrl::fromLocalFile(QStringLiteral("/fixtures/encoded.gpx"));

// A track log declaring `encoding`, with a track named by `nameBytes` in that encoding.
std::string encodedLog(const std::string& encoding, const std::string& nameBytes)
{
    // The name's bytes go in unconverted; all the markup around them is ASCII, so one text serves
    // each encoding that keeps ASCII as it is.
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n"
           "<gpx version=\"1.1\" creator=\"Exporter\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
           "<trk><name>" + nameBytes + "</name><trkseg><trkpt lat=\"46.5\" lon=\"7.5\"/></trkseg></trk></gpx>\n";
}

struct Read {
    bool parsed;
    std::optional<QString> name;
    std::string log;
};

// The name stays empty both when parsing fails and when no track was read, so callers check parsed
// as well. Capture must begin before the parse and end after it, or the log would miss the error.
Read readLog(const std::string& xml)
{
    GPXParser parser(url);
    testing::internal::CaptureStdout();
    const bool parsed = parseText(parser, xml);
    Read read{parsed, std::nullopt, testing::internal::GetCapturedStdout()};
    if (parsed && parser.tracks() && !parser.tracks()->empty())
        read.name = parser.tracks()->front().name;
    return read;
}

} // namespace

// The single-byte encodings GPS programs write, as their own bytes.
TEST(GPXEncodings, SingleByteEncodingsAreRead)
{
    // In the Łódź case the literal is split before the "d", because a hex escape would otherwise
    // take that letter as another digit.
    struct Case {
        const char* encoding;
        const char* bytes;
        const char* expected; // UTF-8
    } const cases[] = {
        {"windows-1252", "Caf\xE9 \x80 5\xB0", "Café € 5°"},
        {"WINDOWS-1252", "Caf\xE9", "Café"},
        {"cp1252", "Caf\xE9", "Café"},
        {"ISO-8859-15", "Caf\xE9 \xA4", "Café €"},
        {"iso-8859-15", "\xBD\xBE", "œŸ"},
        {"windows-1250", "\xC8\xE1p \x8Elu\x9Dou\xE8k\xFD", "Čáp Žluťoučký"},
        {"ISO-8859-2", "\xA3\xF3""d\xBC", "Łódź"},
        {"ISO-8859-1", "Caf\xE9", "Café"},
        {"US-ASCII", "Plain", "Plain"},
    };
    for (const Case& c : cases) {
        const Read read = readLog(encodedLog(c.encoding, c.bytes));
        EXPECT_TRUE(read.parsed) << c.encoding << ": " << read.log;
        // An absent name compares as an empty text, which fails the check without ending the loop.
        EXPECT_EQ(read.name.value_or(QString()).toStdString(), c.expected) << c.encoding;
    }
}

TEST(GPXEncodings, WhatCannotBeReadIsRefusedWithAClearLine)
{
    struct Case {
        const char* encoding;
        const char* bytes;
        const char* line;
    } const cases[] = {
        {"Shift_JIS", "\x93\x8C\x8B\x9E", "the encoding \"Shift_JIS\" is not supported"},
        {"x-no-such-encoding", "Name", "unknown encoding \"x-no-such-encoding\""},
        {"IBM037", "Name", "unknown encoding \"IBM037\""}, // markup bytes that are not ASCII
    };
    for (const Case& c : cases) {
        const Read read = readLog(encodedLog(c.encoding, c.bytes));
        EXPECT_FALSE(read.parsed) << c.encoding;
        EXPECT_NE(read.log.find(std::string("Abort! A GPX parse error has occurred: ") + c.line), std::string::npos)
            << c.encoding << ": " << read.log;
    }
}
