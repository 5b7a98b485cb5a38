/*
 * Feeds the parser broken, odd and oversized documents and checks which ones it refuses, what it
 * logs and what it keeps from those it accepts. Small inputs go through parseText and are compared
 * by log text or by dumpParser's output. Large ones come from generated, which makes bytes on
 * demand, and inPieces can wrap it to limit how much each read delivers. Standard output is
 * captured around every parse, since that is where the errors are printed.
 */
#include "GPXDump.h"

#include "geotagging/GPXParser.h"

#include <gtest/gtest.h>

namespace {

// The gpx element is left open here, so a case that should be well formed has to close it itself.
const std::string header = R"(<?xml version="1.0"?><gpx version="1.1" creator="Bad" xmlns="http://www.topografix.com/GPX/1/1">)";
const std::string oneTrack = "<trk><name>T</name><trkseg><trkpt lat='1' lon='2'/></trkseg></trk>";

struct Outcome {
    bool parsed;
    std::string log;
};

Outcome parseWithLog(GPXParser& parser, const std::string& xml)
{
    testing::internal::CaptureStdout();
    const bool parsed = parseText(parser, xml);
    return {parsed, testing::internal::GetCapturedStdout()};
}

// A source that produces `prefix`, then `count` bytes of `filler`, then `suffix`, without holding them.
GPXParser::ByteSource generated(std::string prefix, char filler, qint64 count, std::string suffix)
{
    // The read position lives behind a shared pointer, so copies of the returned source continue
    // from one common place. A source can therefore be read through only once; each parse needs a
    // new one.
    struct State {
        std::string prefix, suffix;
        char filler;
        qint64 remaining;
        std::size_t prefixDone = 0, suffixDone = 0;
    };
    auto state = std::make_shared<State>(State{std::move(prefix), std::move(suffix), filler, count});
    return [state](char* buffer, qint64 capacity) -> qint64 {
        qint64 written = 0;
        // One call may cross from one part into the next, so a read falls short of the capacity
        // only at the end, and later calls return 0. With a prefix of 5, 10 fillers, a suffix of 3
        // and a capacity of 8, the reads give 5 + 3, then 7 + 1, then 2, then 0.
        while (written < capacity) {
            if (state->prefixDone < state->prefix.size()) {
                buffer[written++] = state->prefix[state->prefixDone++];
            } else if (state->remaining > 0) {
                // Filler is written in runs bounded by both what is left and the room in the
                // buffer, which keeps sources of many megabytes quick.
                const qint64 run = std::min(state->remaining, capacity - written);
                std::fill_n(buffer + written, run, state->filler);
                written += run;
                state->remaining -= run;
            } else if (state->suffixDone < state->suffix.size()) {
                buffer[written++] = state->suffix[state->suffixDone++];
            } else {
                break;
            }
        }
        return written;
    };
}

// The path is only a label, as the bytes come from a source, but its base name shows in results:
// an unnamed track is expected as "bad #1".
const QUrl url = QUrl::fromLocalFile(QStringLiteral("/fixtures/bad.gpx"));

} // namespace

TEST(GPXParserBadInput, MalformedDocumentsAreRefusedWithALogLine)
{
    // Complete tracks before the break don't save a document: the truncated cases must fail too.
    // The binary case gives its length, 16, because a plain literal would end at its first NUL. In
    // the entity case six levels of sixteen references each would expand to 16,777,216 copies of
    // the first entity, so the parser has to stop on growth and not on file size.
    struct Case {
        const char* title;
        std::string xml;
        const char* error;  // part of the log line after the prefix
    } const cases[] = {
        {"mismatched tag", header + "<trk></gpx>", "mismatched tag"},
        {"truncated after complete tracks", header + oneTrack + oneTrack + "<trk><trkseg><trkpt lat='1' lo",
         "unclosed token"},
        {"truncated between elements", header + oneTrack, "no element found"},
        {"empty file", "", "no element found"},
        {"white space only", " \n\t", "no element found"},
        {"binary data", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not well-formed"},
        {"text that is not XML", "lat,lon,time\n1,2,3\n", "syntax error"},
        {"undeclared prefix", header + "<trk><p:name>x</p:name></trk></gpx>", "unbound prefix"},
        {"two roots", header + "</gpx><gpx/>", "junk after document element"},
        {"bad encoding", "<?xml version='1.0' encoding='UTF-8'?><gpx><trk><name>\xff\xfe</name></trk></gpx>",
         "not well-formed"},
        {"entity expansion bomb",
         R"(<?xml version="1.0"?><!DOCTYPE gpx [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">]>
<gpx><trk><name>&g;</name></trk></gpx>)",
         "amplification"},
    };
    for (const Case& c : cases) {
        GPXParser parser(url);
        const Outcome outcome = parseWithLog(parser, c.xml);
        EXPECT_FALSE(outcome.parsed) << c.title;
        // The prefix may stand anywhere in the log, so other lines before it do no harm; the
        // error's own words are checked apart from it.
        EXPECT_EQ(outcome.log.rfind("Abort! A GPX parse error has occurred: ", std::string::npos) != std::string::npos,
                  true)
            << c.title << ": " << outcome.log;
        EXPECT_NE(outcome.log.find(c.error), std::string::npos) << c.title << ": " << outcome.log;
        EXPECT_EQ(outcome.log.back(), '\n') << c.title;
    }
}

TEST(GPXParserBadInput, WellFormedOddDocumentsGiveThePartsResult)
{
    // The expected texts fix the parser's leniency. Coordinates such as -91 are kept without a
    // range check, an altitude with a huge exponent becomes NaN, the speed is rounded to 17
    // significant digits, and a satellite count too big to hold is dropped. An empty time, 30
    // February and a time with a leading space all leave the point untimed. A point outside a
    // segment is dropped, and of nested tracks only the inner one remains.
    struct Case {
        const char* title;
        std::string xml;
        const char* expected;
    } const cases[] = {
        {"not GPX", "<html><body><p>lat</p></body></html>", "keys: \n"},
        {"GPX in another namespace",
         "<gpx xmlns='http://example.com/not-gpx'><trk><name>N</name><trkseg><trkpt lat='1' lon='2'/></trkseg></trk></gpx>",
         "track 'N' - -\n  segment - - untimed\n    latitude=1 longitude=2\nkeys: latitude longitude\n"},
        {"coordinates out of range and huge numbers",
         header + "<trk><name>N</name><trkseg><trkpt lat='-91' lon='1e5'><ele>1e999999999</ele>"
                  "<speed>123456789012345678901234567890</speed><course>-0.0000000000000000000000000000000000000000001</course>"
                  "<sat>99999999999999999999999</sat></trkpt></trkseg></trk></gpx>",
         "track 'N' - -\n  segment - - untimed\n    latitude=-91 longitude=100000 altitude=NaN heading=0 "
         "speed=123456789012345680000000000000\nkeys: latitude longitude altitude heading speed\n"},
        {"missing and unreadable times",
         header + "<trk><name>N</name><trkseg><trkpt lat='1' lon='2'><time></time></trkpt>"
                  "<trkpt lat='1' lon='2'><time>2020-02-30T10:00:00Z</time></trkpt>"
                  "<trkpt lat='1' lon='2'><time> 2020-01-01T10:00:00Z</time></trkpt></trkseg></trk></gpx>",
         "track 'N' - -\n  segment - - untimed\n    latitude=1 longitude=2\n    latitude=1 longitude=2\n"
         "    latitude=1 longitude=2\nkeys: latitude longitude\n"},
        {"external entities are not fetched",
         R"(<?xml version="1.0"?><!DOCTYPE gpx [<!ENTITY secret SYSTEM "file:///etc/passwd">]>)"
         "<gpx><trk><name>&secret;</name><trkseg><trkpt lat='1' lon='2'/></trkseg></trk></gpx>",
         "track '' - -\n  segment - - untimed\n    latitude=1 longitude=2\nkeys: latitude longitude\n"},
        {"point outside a segment",
         header + "<trk><trkpt lat='1' lon='2'/><trkseg><trkpt lat='3' lon='4'/></trkseg></trk></gpx>",
         "track 'bad #1' - -\n  segment - - untimed\n    latitude=3 longitude=4\nkeys: latitude longitude\n"},
        {"nested tracks",
         header + "<trk><name>Outer</name><trk><name>Inner</name><trkseg><trkpt lat='1' lon='2'/></trkseg></trk>"
                  "<trkseg><trkpt lat='3' lon='4'/></trkseg></trk></gpx>",
         "track 'Inner' - -\n  segment - - untimed\n    latitude=1 longitude=2\nkeys: latitude longitude\n"},
    };
    for (const Case& c : cases) {
        GPXParser parser(url);
        const Outcome outcome = parseWithLog(parser, c.xml);
        // A failed parse ends the test here, so a dump is compared only after success.
        ASSERT_TRUE(outcome.parsed) << c.title << ": " << outcome.log;
        EXPECT_EQ(dumpParser(parser), c.expected) << c.title;
    }
}

TEST(GPXParserBadInput, AHugeTextIsCutAndNeverHeldWhole)
{
    // This is 64 MiB of text, made as it is read, so the test itself never holds it either.
    const qint64 size = qint64{64} << 20;
    GPXParser parser(url);
    testing::internal::CaptureStdout();
    const std::string point = "<trk><trkseg><trkpt lat='1' lon='2'><desc>";
    ASSERT_TRUE(parser.parse(generated(header + point, 'x', size, "</desc><ele>5</ele></trkpt></trkseg></trk></gpx>")));
    testing::internal::GetCapturedStdout();
    const GPXPoint& read = parser.tracks()->front().segments.front().points.front();
    // The text is cut at exactly the limit, and the altitude after it shows that reading goes on
    // normally past the cut.
    EXPECT_EQ(read.desc()->size(), GPXParser::textLimit);
    EXPECT_EQ(read.altitude(), Decimal::fromInteger(5));

    // A number longer than the limit is not the number it began with.
    GPXParser numbers(url);
    // The digits are a 1 and then more zeros than the limit allows. Cut short they would still
    // look like a valid but smaller number, so the altitude must be present and NaN.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(numbers.parse(generated(header + "<trk><trkseg><trkpt lat='1' lon='2'><ele>1", '0',
                                        GPXParser::textLimit + 10, "</ele></trkpt></trkseg></trk></gpx>")));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(numbers.tracks()->front().segments.front().points.front().altitude()->isNaN());
}

TEST(GPXParserBadInput, AHugeTagIsRefused)
{
    GPXParser parser(url);
    testing::internal::CaptureStdout();
    // The attribute value runs past the token limit before its closing quote, so the parser meets
    // the limit while the tag is still unfinished.
    EXPECT_FALSE(parser.parse(
        generated(header + "<wpt lat='1' lon='2' x='", 'x', GPXParser::tokenLimit + 1024, "'/></gpx>")));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Abort! A GPX parse error has occurred: markup larger than"), std::string::npos) << log;
}

// The same source handed over in pieces of at most `piece` bytes, as a pipe or a slow disk may deliver it.
GPXParser::ByteSource inPieces(GPXParser::ByteSource source, qint64 piece)
{
    // Lowering the capacity loses nothing, because the wrapped source remembers its own position
    // and hands over the rest on the next call.
    return [source = std::move(source), piece](char* buffer, qint64 capacity) {
        return source(buffer, std::min(capacity, piece));
    };
}

TEST(GPXParserBadInput, TheTagLimitHoldsHoweverTheSourceSplitsTheFile)
{
    const std::string open = "<wpt lat='1' lon='2' x='";
    const std::string close = "'/>";
    // The tag's size counts its markup, here 24 + 3 = 27 bytes, so a tag of 1000 bytes needs 973
    // of filler. Without this subtraction the cases at the limit and one byte above it would both
    // miss the boundary.
    const qint64 fixed = qint64(open.size() + close.size());
    struct Case {
        qint64 tagSize;
        bool accepted;
    };
    // The limit is inclusive: a tag of exactly tokenLimit bytes is accepted and one byte more is
    // refused.
    const Case cases[] = {
        {GPXParser::tokenLimit + 1, false},
        {GPXParser::tokenLimit + (qint64{1} << 20), false},
        {GPXParser::tokenLimit * 2 - 1, false},
        {GPXParser::tokenLimit, true},
        {GPXParser::tokenLimit - 4096, true},
    };
    // The sizes run from a few kilobytes, with 4093 keeping the pieces out of step with
    // power-of-two buffers, up to more than the largest tag here. The verdict must be the same for
    // all of them.
    for (const qint64 piece : {qint64{4093}, qint64{1} << 16, qint64{3} << 20, GPXParser::tokenLimit * 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + ", tag of " + std::to_string(c.tagSize));
            GPXParser parser(url);
            testing::internal::CaptureStdout();
            const bool parsed = parser.parse(
                inPieces(generated(header + open, 'x', c.tagSize - fixed, close + oneTrack + "</gpx>"), piece));
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_EQ(parsed, c.accepted) << log;
            // An accepted document must also yield the track after the big tag, so the parser has
            // to find its place again once the tag is done.
            if (c.accepted) {
                ASSERT_TRUE(parser.waypoints());
                EXPECT_EQ(parser.waypoints()->size(), 1u);
                ASSERT_TRUE(parser.tracks());
                EXPECT_EQ(parser.tracks()->size(), 1u);
            } else {
                EXPECT_NE(log.find("markup larger than"), std::string::npos) << log;
            }
        }
    }
}

TEST(GPXParserBadInput, AFailingReadIsAnError)
{
    GPXParser parser(url);
    testing::internal::CaptureStdout();
    // A negative count means failure, unlike 0, which ends the input and would be reported as a
    // document with no element.
    EXPECT_FALSE(parser.parse([](char*, qint64) -> qint64 { return -1; }));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("could not be read"), std::string::npos);
}
