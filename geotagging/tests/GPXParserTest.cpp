/*
 * Feeds GPX documents to GPXParser and checks the tracks, waypoints and key lists it ends up with.
 * Short documents come from a shared table and are compared as one text made by dumpParser; long
 * ones are built in loops and checked point by point. Most text goes in through parseText, without
 * a file on disk, while the parser's URL supplies the name for unnamed tracks. The parser logs to
 * standard output, so the parses run between CaptureStdout and GetCapturedStdout, and a capture
 * has to end before the next begins.
 */
#include "GPXDump.h"

#include "geotagging/GPXParser.h"
#include "platform/testing/ScopedLocale.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace {

// Wraps a body in a version 1.1 root. Elements without a prefix fall into the GPX namespace,
// gpxtpx and tpx2 are bound to the two extension versions, and x is a foreign namespace whose
// elements must not be mistaken for either. ABreakInsideALongSegmentIsRefused cuts the closing
// text off by its length, so a change to that ending has to be made there too.
std::string gpx11(const std::string& body)
{
    // The raw string starts right after its opening bracket because an XML declaration is only
    // allowed at the very beginning of a document; a line break before it would make every fixture
    // malformed.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="Test" xmlns="http://www.topografix.com/GPX/1/1"
     xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1"
     xmlns:tpx2="http://www.garmin.com/xmlschemas/TrackPointExtension/v2"
     xmlns:x="http://example.com/other">
)" + body + "\n</gpx>\n";
}

// One document and the dump it must give. A body may mix several cases, since the whole dump is
// compared and a point wrongly kept or dropped shows up as a line too many or too few.
struct Fixture {
    // Printed with a failed check; the loops over the table give no other hint of which entry
    // failed.
    const char* title;
    // Owns its text, as gpx11 joins the document together at run time; the version 1.0 fixture is
    // written out in full because it needs another root.
    std::string xml;
    // Compared to the last character, including the final line break. A track line gives the name
    // and the earliest and latest time, with a dash where there is none, so 'Ride' starts at 09:00
    // although that point comes last in its file. A segment without points shows neither "timed"
    // nor "untimed".
    const char* expected;
};

// A track holding both kinds of points is split: 'Mix' keeps the timed ones and the empty segment,
// 'Mix.1' gets the untimed ones. A time that can't be read, such as one without a zone, leaves its
// point untimed, but a bad second time doesn't wipe out a good first. A missing coordinate drops
// the point, while lat="abc" keeps it as NaN. The key list still names altitude when the only
// point with one was dropped. The entry with 47.1 and 8.5 must stay first, as the locale test
// reads it by index.
const Fixture fixtures[] = {
    {"tracks and segments", gpx11(R"(
<trk><name>Ride</name>
  <trkseg>
    <trkpt lat="47.1" lon="8.5"><ele>400.5</ele><time>2020-01-01T10:00:00Z</time></trkpt>
    <trkpt lat="47.2" lon="8.6"><ele>401</ele><time>2020-01-01T10:01:00Z</time></trkpt>
  </trkseg>
  <trkseg>
    <trkpt lat="47.3" lon="8.7"><time>2020-01-01T09:00:00Z</time></trkpt>
  </trkseg>
</trk>
<trk><name>Second</name><trkseg><trkpt lat="-33.9" lon="151.2"><time>2020-01-02T00:00:00Z</time></trkpt></trkseg></trk>)"),
     R"(track 'Ride' 2020-01-01T09:00:00Z 2020-01-01T10:01:00Z
  segment 2020-01-01T10:00:00Z 2020-01-01T10:01:00Z timed
    latitude=47.1 longitude=8.5 altitude=400.5 time=2020-01-01T10:00:00Z
    latitude=47.2 longitude=8.6 altitude=401 time=2020-01-01T10:01:00Z
  segment 2020-01-01T09:00:00Z 2020-01-01T09:00:00Z timed
    latitude=47.3 longitude=8.7 time=2020-01-01T09:00:00Z
track 'Second' 2020-01-02T00:00:00Z 2020-01-02T00:00:00Z
  segment 2020-01-02T00:00:00Z 2020-01-02T00:00:00Z timed
    latitude=-33.9 longitude=151.2 time=2020-01-02T00:00:00Z
keys: latitude longitude altitude
)"},
    {"waypoints", gpx11(R"(
<wpt lat="1" lon="2"><name>Hut</name><cmt>closed</cmt></wpt>
<wpt lat="3" lon="4"><desc>Spring</desc></wpt>
<wpt lat="5" lon="6"><name>Top</name><desc>view</desc><cmt>c</cmt><ele>3000</ele></wpt>
<wpt lat="7"><name>Lost</name></wpt>
<wpt lat="8" lon="9"><cmt>only a comment</cmt></wpt>
<wpt lat="10" lon="11"/>)"),
     R"(waypoint latitude=1 longitude=2 name='Hut closed' cmt='closed' basename='Hut'
waypoint latitude=3 longitude=4 name='Spring' desc='Spring'
waypoint latitude=5 longitude=6 altitude=3000 name='Top view' desc='view' cmt='c' basename='Top'
waypoint latitude=8 longitude=9 name='only a comment' cmt='only a comment'
waypoint latitude=10 longitude=11
keys: altitude
)"},
    {"extension version 1", gpx11(R"(
<trk><name>Dive</name><trkseg>
  <trkpt lat="1" lon="2"><time>2020-01-01T10:00:00Z</time><extensions><gpxtpx:TrackPointExtension>
    <gpxtpx:atemp>21.5</gpxtpx:atemp><gpxtpx:wtemp>18</gpxtpx:wtemp><gpxtpx:depth>12.25</gpxtpx:depth>
    <gpxtpx:hr>120</gpxtpx:hr><gpxtpx:cad>80</gpxtpx:cad>
  </gpxtpx:TrackPointExtension></extensions></trkpt>
</trkseg></trk>)"),
     R"(track 'Dive' 2020-01-01T10:00:00Z 2020-01-01T10:00:00Z
  segment 2020-01-01T10:00:00Z 2020-01-01T10:00:00Z timed
    latitude=1 longitude=2 ambientTemperature=21.5 waterDepth=12.25 waterTemperature=18 time=2020-01-01T10:00:00Z
keys: latitude longitude ambientTemperature waterDepth waterTemperature
)"},
    {"extension version 2", gpx11(R"(
<trk><name>Run</name><trkseg>
  <trkpt lat="1" lon="2"><extensions><tpx2:TrackPointExtension>
    <tpx2:atemp>5</tpx2:atemp><tpx2:speed>3.5</tpx2:speed><tpx2:course>270</tpx2:course><tpx2:bearing>1</tpx2:bearing>
  </tpx2:TrackPointExtension></extensions></trkpt>
</trkseg></trk>)"),
     R"(track 'Run' - -
  segment - - untimed
    latitude=1 longitude=2 heading=270 speed=3.5 ambientTemperature=5
keys: latitude longitude heading speed ambientTemperature
)"},
    {"extension elements of other namespaces", gpx11(R"(
<trk><name>Elsewhere</name><trkseg>
  <trkpt lat="1" lon="2"><extensions><x:atemp>30</x:atemp><atemp>31</atemp><x:depth>2</x:depth>
    <wtemp xmlns="">4</wtemp></extensions></trkpt>
</trkseg></trk>)"),
     R"(track 'Elsewhere' - -
  segment - - untimed
    latitude=1 longitude=2
keys: latitude longitude
)"},
    {"three date formats", gpx11(R"(
<trk><name>Times</name><trkseg>
  <trkpt lat="1" lon="1"><time>2020-01-01T10:00:00.250Z</time></trkpt>
  <trkpt lat="2" lon="2"><time>2020-01-01T12:00:01+02:00</time></trkpt>
  <trkpt lat="3" lon="3"><time>Jan 01, 2020 10:00:02 AM</time></trkpt>
  <trkpt lat="4" lon="4"><time>2020-01-01T10:00:03</time></trkpt>
  <trkpt lat="5" lon="5"><time>yesterday</time></trkpt>
  <trkpt lat="6" lon="6"><time>2020-01-01T10:00:05Z</time><time>nonsense</time></trkpt>
</trkseg></trk>)"),
     R"(track 'Times' 2020-01-01T10:00:00.250Z 2020-01-01T10:00:05Z
  segment 2020-01-01T10:00:00.250Z 2020-01-01T10:00:05Z timed
    latitude=1 longitude=1 time=2020-01-01T10:00:00.250Z
    latitude=2 longitude=2 time=2020-01-01T10:00:01Z
    latitude=3 longitude=3 time=2020-01-01T10:00:02Z
    latitude=6 longitude=6 time=2020-01-01T10:00:05Z
track 'Times.1' - -
  segment - - untimed
    latitude=4 longitude=4
    latitude=5 longitude=5
keys: latitude longitude
)"},
    {"unnamed tracks", gpx11(R"(
<trk><trkseg><trkpt lat="1" lon="1"/></trkseg></trk>
<trk><name>Named</name><trkseg><trkpt lat="2" lon="2"/></trkseg></trk>
<trk></trk>
<trk><trkseg><trkpt lat="3" lon="3"><time>2020-01-01T10:00:00Z</time></trkpt></trkseg></trk>)"),
     R"(track 'Morning Walk #1' - -
  segment - - untimed
    latitude=1 longitude=1
track 'Named' - -
  segment - - untimed
    latitude=2 longitude=2
track 'Morning Walk #3' 2020-01-01T10:00:00Z 2020-01-01T10:00:00Z
  segment 2020-01-01T10:00:00Z 2020-01-01T10:00:00Z timed
    latitude=3 longitude=3 time=2020-01-01T10:00:00Z
keys: latitude longitude
)"},
    {"timed and untimed points in one track", gpx11(R"(
<trk><name>Mix</name>
  <trkseg>
    <trkpt lat="1" lon="1"><time>2020-01-01T10:00:00Z</time></trkpt>
    <trkpt lat="2" lon="2"/>
    <trkpt lat="3" lon="3"><time>2020-01-01T09:00:00Z</time></trkpt>
  </trkseg>
  <trkseg><trkpt lat="4" lon="4"/><trkpt lat="5" lon="5"/></trkseg>
  <trkseg></trkseg>
</trk>)"),
     R"(track 'Mix' 2020-01-01T09:00:00Z 2020-01-01T10:00:00Z
  segment 2020-01-01T09:00:00Z 2020-01-01T10:00:00Z timed
    latitude=1 longitude=1 time=2020-01-01T10:00:00Z
    latitude=3 longitude=3 time=2020-01-01T09:00:00Z
  segment - -
track 'Mix.1' - -
  segment - - untimed
    latitude=2 longitude=2
  segment - - untimed
    latitude=4 longitude=4
    latitude=5 longitude=5
keys: latitude longitude
)"},
    {"point elements of version 1.0", R"(<?xml version="1.0"?>
<gpx version="1.0" creator="Old" xmlns="http://www.topografix.com/GPX/1/0">
<trk><name>Old</name><trkseg>
  <trkpt lat="10.5" lon="-20.25"><ele>1</ele><time>2004-05-06T07:08:09Z</time><course>90.5</course><speed>2.5</speed>
    <name>P</name><cmt>C</cmt><desc>D</desc><fix>3d</fix><sat>7</sat><hdop>1.2</hdop><vdop>2</vdop><pdop>2.3</pdop></trkpt>
</trkseg></trk></gpx>)",
     R"(track 'Old' 2004-05-06T07:08:09Z 2004-05-06T07:08:09Z
  segment 2004-05-06T07:08:09Z 2004-05-06T07:08:09Z timed
    latitude=10.5 longitude=-20.25 altitude=1 heading=90.5 speed=2.5 dhop=1.2 vhop=2 phop=2.3 time=2004-05-06T07:08:09Z sat=7 name='P' desc='D' cmt='C' fix='3d'
keys: latitude longitude altitude heading speed
)"},
    {"element names in any case", gpx11(R"(
<Trk><NAME>Upper</NAME><TrkSeg>
  <TRKPT lat="1" lon="2"><ELE>5</ELE><Time>2020-01-01T10:00:00Z</Time><extensions><gpxtpx:ATemp>3</gpxtpx:ATemp></extensions></TRKPT>
</TrkSeg></Trk>
<WPT lat="3" lon="4"><Name>W</Name><CMT>c</CMT></WPT>)"),
     R"(track 'Upper' 2020-01-01T10:00:00Z 2020-01-01T10:00:00Z
  segment 2020-01-01T10:00:00Z 2020-01-01T10:00:00Z timed
    latitude=1 longitude=2 altitude=5 ambientTemperature=3 time=2020-01-01T10:00:00Z
waypoint latitude=3 longitude=4 name='W c' cmt='c' basename='W'
keys: latitude longitude altitude ambientTemperature
)"},
    {"points without both coordinates", gpx11(R"(
<trk><trkseg>
  <trkpt lat="1"><ele>5</ele></trkpt>
  <trkpt lon="1"/>
  <trkpt lat="abc" lon="2"/>
  <trkpt lat="95" lon="200.5"/>
</trkseg></trk>)"),
     R"(track 'Morning Walk #1' - -
  segment - - untimed
    latitude=NaN longitude=2
    latitude=95 longitude=200.5
keys: latitude longitude altitude
)"},
    {"satellite counts", gpx11(R"(
<trk><name>Sat</name><trkseg>
  <trkpt lat="1" lon="1"><sat>8</sat></trkpt>
  <trkpt lat="2" lon="2"><sat>+8</sat></trkpt>
  <trkpt lat="3" lon="3"><sat>-3</sat></trkpt>
  <trkpt lat="4" lon="4"><sat>8.0</sat></trkpt>
  <trkpt lat="5" lon="5"><sat> 8</sat></trkpt>
  <trkpt lat="6" lon="6"><sat>9223372036854775807</sat></trkpt>
  <trkpt lat="7" lon="7"><sat>9223372036854775808</sat></trkpt>
  <trkpt lat="8" lon="8"><sat>-9223372036854775808</sat></trkpt>
  <trkpt lat="9" lon="9"><sat>+</sat></trkpt>
</trkseg></trk>)"),
     R"(track 'Sat' - -
  segment - - untimed
    latitude=1 longitude=1 sat=8
    latitude=2 longitude=2 sat=8
    latitude=3 longitude=3 sat=-3
    latitude=4 longitude=4
    latitude=5 longitude=5
    latitude=6 longitude=6 sat=9223372036854775807
    latitude=7 longitude=7
    latitude=8 longitude=8 sat=-9223372036854775808
    latitude=9 longitude=9
keys: latitude longitude
)"},
    {"routes and metadata are ignored", gpx11(R"(
<metadata><name>Meta</name><time>2020-01-01T10:00:00Z</time></metadata>
<rte><name>Route</name><rtept lat="1" lon="2"><ele>4</ele><name>R</name></rtept></rte>)"),
     R"(keys: 
)"},
    {"texts as written", gpx11(R"(
<trk><trkseg><trkpt lat="1" lon="2"><name>  spaced &amp; &#x263A; </name><desc><![CDATA[hidden]]>shown</desc></trkpt></trkseg>
  <name>Tom &amp; Jerry</name></trk>
<trk><name><![CDATA[Hidden]]></name><trkseg><trkpt lat="3" lon="4"/></trkseg></trk>)"),
     R"(track 'Tom & Jerry' - -
  segment - - untimed
    latitude=1 longitude=2 name='  spaced & ☺ ' desc='shown'
track '' - -
  segment - - untimed
    latitude=3 longitude=4
keys: latitude longitude
)"},
    // Only an element's own text before its first child counts, and only for elements that keep text; comments and
    // processing instructions do not break a text.
    {"texts broken by elements", gpx11(R"(
<trk><name>Outer<x/>tail</name><trkseg>
  <trkpt lat="1" lon="2"><ele>1<x/>2</ele><desc>a<extensions/>b</desc><cmt>before<!-- note -->after</cmt>
    <name>n<?pi x?>m</name><fix><hdop>1.5</hdop>3d</fix></trkpt>
  <trkpt lat="3" lon="4"><ele>7<gpxtpx:hr>5</gpxtpx:hr></ele><x:depth>9</x:depth>
    <speed>2<gpxtpx:depth>3</gpxtpx:depth></speed><sat>4<x:sat/></sat><vdop> 6 </vdop></trkpt>
</trkseg></trk>)"),
     R"(track 'Morning Walk #1' - -
  segment - - untimed
    latitude=1 longitude=2 dhop=1.5 name='nm' cmt='beforeafter'
    latitude=3 longitude=4 vhop=6 waterDepth=3
keys: latitude longitude waterDepth
)"},
    {"coordinates among other attributes", gpx11(R"(
<trk><trkseg>
  <trkpt la="5" lons="6" x:lat="7" lon="2" lat="1" x:lon="8"><ele>3</ele></trkpt>
  <trkpt lat="4" l="9" lo="9" lonn="9"/>
</trkseg></trk>
<wpt lo="1" x:lon="2" lat="3" lon="4" latitude="5"><name>W</name></wpt>)"),
     R"(track 'Morning Walk #1' - -
  segment - - untimed
    latitude=1 longitude=2 altitude=3
waypoint latitude=3 longitude=4 name='W' basename='W'
keys: latitude longitude altitude
)"},
    {"namespaces that begin alike, in turn", gpx11(R"(
<trk><trkseg xmlns:long="http://www.garmin.com/xmlschemas/TrackPointExtension/v1x"
    xmlns:short="http://www.garmin.com/xmlschemas/TrackPointExtension/v">
  <trkpt lat="1" lon="2"><extensions>
    <long:atemp>1</long:atemp><gpxtpx:atemp>2</gpxtpx:atemp><short:wtemp>3</short:wtemp>
    <tpx2:wtemp>4</tpx2:wtemp><long:depth>5</long:depth><x:depth>6</x:depth><gpxtpx:depth>7</gpxtpx:depth>
    <short:depth>8</short:depth><depth xmlns="http://www.garmin.com/xmlschemas/TrackPointExtension/v2">9</depth>
    <gpxtpx:wtemp>10</gpxtpx:wtemp></extensions><ele>11</ele></trkpt>
  <long:trkpt lat="3" lon="4"><short:ele>12</short:ele><gpxtpx:atemp>13</gpxtpx:atemp></long:trkpt>
</trkseg></trk>)"),
     R"(track 'Morning Walk #1' - -
  segment - - untimed
    latitude=1 longitude=2 altitude=11 ambientTemperature=2 waterDepth=9 waterTemperature=10
    latitude=3 longitude=4 altitude=12 ambientTemperature=13
keys: latitude longitude altitude ambientTemperature waterDepth waterTemperature
)"},
};

// No such file has to exist, because the text is handed over directly. The URL still matters: it
// must be a local one, since parseText refuses a remote one, and its file name without the suffix
// gives unnamed tracks names like 'Morning Walk #1'.
QUrl fixtureURL() { return QUrl::fromLocalFile(QStringLiteral("/fixtures/Morning Walk.gpx")); }

} // namespace

TEST(GPXParser, ReadsFixtures)
{
    for (const Fixture& fixture : fixtures) {
        // A new parser for each fixture, because the number given to unnamed tracks runs on from
        // parse to parse; with a shared one, the expected '#1' would hold only for the first
        // fixture that has such a track.
        GPXParser parser(fixtureURL());
        testing::internal::CaptureStdout();
        const bool parsed = parseText(parser, fixture.xml);
        // Ends the capture before the assertion, which leaves the test at once when it fails; a
        // capture left open would break the next test that starts one.
        testing::internal::GetCapturedStdout();
        // Stops here on failure, since a dump of a refused document says nothing; the comparison
        // after it only records a mismatch, so the remaining fixtures still run.
        ASSERT_TRUE(parsed) << fixture.title;
        EXPECT_EQ(dumpParser(parser), fixture.expected) << fixture.title;
    }
}

// A track log is data: in a locale with a decimal comma every number and time reads as it does in English.
class GPXParserInLocale : public ::testing::TestWithParam<const char*> {};

// Runs the same table once per locale against the same expected texts, so a fixture added there is
// covered here without further work.
TEST_P(GPXParserInLocale, ReadsFixturesAsInEnglish)
{
    // Has to be created before the first parser and live to the end of the test, so that both the
    // reading and the dumping below happen under this locale.
    const ScopedLocale locale(GetParam());
    // A machine without the locale fails the test instead of passing it with nothing checked.
    ASSERT_TRUE(locale.isValid()) << locale.why();
    for (const Fixture& fixture : fixtures) {
        GPXParser parser(fixtureURL());
        testing::internal::CaptureStdout();
        const bool parsed = parseText(parser, fixture.xml);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(parsed) << fixture.title;
        EXPECT_EQ(dumpParser(parser), fixture.expected) << fixture.title;
    }
    // Beyond the dumps, checks two numbers as doubles, so that the result doesn't depend on how
    // numbers are turned into text. A conversion that follows the locale, as strtod does, would
    // stop at the point and read 47.1 as 47.
    GPXParser parser(fixtureURL());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(parseText(parser, fixtures[0].xml));
    testing::internal::GetCapturedStdout();
    const GPXPoint& first = parser.tracks()->front().segments.front().points.front();
    // Exact equality is meant: the text and the literal have to round to the same double.
    EXPECT_EQ(first.latitude()->toDouble(), 47.1);
    EXPECT_EQ(first.longitude()->toDouble(), 8.5);
}

// The third argument makes the test names. GoogleTest allows only letters, digits and underscores
// there, so "de_DE.UTF-8" is cut to "de_DE"; two locales that share their first five characters
// would clash.
INSTANTIATE_TEST_SUITE_P(DecimalComma, GPXParserInLocale, ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

// Pins the exact log line, one per parsed document and in the order of parsing. Attributes the
// root lacks are logged as empty text, and a bare root without a namespace is logged as well.
TEST(GPXParser, LogsCreatorAndVersion)
{
    GPXParser parser(fixtureURL());
    testing::internal::CaptureStdout();
    parseText(parser, gpx11(""));
    parseText(parser, "<gpx/>");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "creator: Test: version: 1.1\ncreator: : version: \n");
}

// The counter belongs to the parser and survives a parse, while the results don't: the second
// parse replaces the first one's track instead of adding to it.
TEST(GPXParser, KeepsNumberingAcrossParsesOfOneReader)
{
    GPXParser parser(fixtureURL());
    const std::string xml = gpx11("<trk><trkseg><trkpt lat='1' lon='1'/></trkseg></trk>");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(parseText(parser, xml));
    ASSERT_TRUE(parseText(parser, xml));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(parser.tracks()->size(), 1u);
    // The first parse used number 1, so the same document now gives number 2.
    EXPECT_EQ(parser.tracks()->front().name, QStringLiteral("Morning Walk #2"));
    // The index is the next number to be given out, not the last one used.
    EXPECT_EQ(parser.trackNameIndex(), 3);
}

TEST(GPXParser, ReadsAFile)
{
    // Deletes the folder when it goes out of scope, so it has to outlive the parse.
    QTemporaryDir folder;
    // The extra dot shows that only the last suffix is removed: the track below is called
    // "Evening.Ride #1", not "Evening #1".
    const QString path = folder.filePath(QStringLiteral("Evening.Ride.gpx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(gpx11("<trk><trkseg><trkpt lat='1' lon='1'/></trkseg></trk>")));
    // QFile buffers what is written; without closing it first, the parser could find the file
    // empty or cut short.
    file.close();

    GPXParser parser(QUrl::fromLocalFile(path));
    // Before a parse there is no result at all, which differs from an empty one: after the parse,
    // waypoints() holds a list with nothing in it.
    EXPECT_FALSE(parser.tracks());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(parser.parse());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(parser.tracks()->size(), 1u);
    EXPECT_EQ(parser.tracks()->front().name, QStringLiteral("Evening.Ride #1"));
    EXPECT_TRUE(parser.waypoints()->empty());
    // Hands the tracks over to the caller, after which the parser reports none, as before its
    // first parse.
    const auto taken = parser.takeTracks();
    EXPECT_EQ(taken->size(), 1u);
    EXPECT_FALSE(parser.tracks());
}

// Three refusals share one capture, which is read only at the end to show that none of them logged
// anything.
TEST(GPXParser, RefusesWhatIsNotAReadableFile)
{
    testing::internal::CaptureStdout();
    GPXParser missing(QUrl::fromLocalFile(QStringLiteral("/nonexistent/Walk.gpx")));
    EXPECT_FALSE(missing.parse());
    // After a failed parse each of the three results is absent, not empty, so a caller can tell a
    // refused file from one without tracks.
    EXPECT_FALSE(missing.tracks());
    EXPECT_FALSE(missing.trackValueKeyPaths());
    EXPECT_FALSE(missing.waypoints());

    GPXParser remote(QUrl(QStringLiteral("https://example.com/Walk.gpx")));
    EXPECT_FALSE(remote.parse());
    // The kind of URL decides: even well-formed text is refused when the parser was made for a
    // remote address.
    EXPECT_FALSE(parseText(remote, gpx11("")));
    EXPECT_FALSE(remote.tracks());

    QTemporaryDir folder;
    // The path exists, so a check for existence alone would let it through; it has to fail when
    // opened as a file.
    GPXParser directory(QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(directory.parse());
    // Nothing could be opened, so nothing is logged.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Segments of every size around the points where the reader changes how it holds them (an ordinary array, a large
// block, a block that grows): every point arrives once, in file order, with its values; the segment's dates and
// flags are those of its points; a segment with untimed points is split as any other.
TEST(GPXParser, LongSegmentsKeepEveryPointInOrder)
{
    for (const int count : {16383, 16385, 17476, 17478, 34952, 34953, 100001}) {
        std::string body = "<trk><name>Long</name><trkseg>\n";
        for (int i = 0; i < count; ++i) {
            // The latitude carries the point's index, so a lost, doubled or misplaced point is
            // noticed. It runs far beyond 90, which works because the reader keeps values out of
            // range.
            body += "<trkpt lat=\"" + std::to_string(i) + ".5\" lon=\"-" + std::to_string(i % 180) + "\">";
            // Points 999, 1999 and so on get neither time nor altitude; the others get both.
            if (i % 1000 != 999)  // every thousandth point has no time
                body += "<time>2020-01-01T00:00:00.5Z</time><ele>" + std::to_string(i % 997) + "</ele>";
            body += "</trkpt>\n";
        }
        body += "</trkseg></trk>";
        GPXParser parser(QUrl::fromLocalFile(QStringLiteral("/fixtures/Long.gpx")));
        testing::internal::CaptureStdout();
        const bool parsed = parseText(parser, gpx11(body));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(parsed) << count;
        // Whole thousands give the number of untimed points: for 16383 they are 999 to 15999,
        // which makes 16.
        const int untimed = count / 1000;
        ASSERT_EQ(parser.tracks()->size(), untimed > 0 ? 2u : 1u) << count;
        // The timed points are in the first track and the untimed ones in the second, each in a
        // single segment.
        const GPXSegment& timed = parser.tracks()->front().segments.at(0);
        ASSERT_EQ(timed.points.size(), std::size_t(count - untimed)) << count;
        EXPECT_TRUE(timed.isDated());
        // Counts timed points only, while i counts all of them: the point with i = 1000 is found
        // at index 999.
        std::size_t index = 0;
        for (int i = 0; i < count; ++i) {
            if (i % 1000 == 999)
                continue;
            const GPXPoint& point = timed.points[index++];
            ASSERT_EQ(point.latitude()->toStdString(), std::to_string(i) + ".5") << count << " " << i;
            // Where i is a multiple of 180 the document says "-0", which comes back as "0" without
            // its sign.
            ASSERT_EQ(point.longitude()->toStdString(), i % 180 ? "-" + std::to_string(i % 180) : "0");
            ASSERT_EQ(point.altitude()->toStdString(), std::to_string(i % 997));
            // 2020-01-01T00:00:00.5Z in seconds since 1970; the half has an exact double, so plain
            // equality works.
            ASSERT_EQ(point.timestamp(), 1577836800.5);
        }
        if (untimed > 0) {
            const GPXSegment& rest = parser.tracks()->back().segments.at(0);
            ASSERT_EQ(rest.points.size(), std::size_t(untimed));
            // The last untimed point has index untimed * 1000 - 1, so 16383 points end with
            // latitude 15999.5.
            EXPECT_EQ(rest.points.back().latitude()->toStdString(), std::to_string(untimed * 1000 - 1) + ".5");
            EXPECT_FALSE(rest.points.back().timestamp());
        }
    }
}

// Each segment's array of times holds its points' times in order, NaN for a point without one, whether the segment
// stays whole or is split into its timed and untimed points, and whatever its size.
TEST(GPXParser, SegmentTimesFollowThePoints)
{
    for (const int count : {1, 64, 65, 8739, 20000}) {
        std::string body = "<trk><trkseg>\n";
        for (int i = 0; i < count; ++i) {  // all timed, at changing seconds
            // Seconds run from 10 to 59, so they have two digits without padding, and neighbouring
            // points differ, which makes a shifted array visible.
            body += "<trkpt lat=\"1\" lon=\"2\"><time>2020-01-01T00:00:" + std::to_string(10 + i % 50)
                + "Z</time></trkpt>\n";
        }
        body += "</trkseg><trkseg>\n";
        for (int i = 0; i < count; ++i)  // none timed
            body += "<trkpt lat=\"3\" lon=\"4\"/>\n";
        body += "</trkseg></trk><trk><trkseg>\n";
        // Two points more than count, so that even a count of 1 gives a mixture: point 0 is
        // untimed, points 1 and 2 are timed. With a single point nothing would be split and the
        // total of four segments below would not be reached.
        for (int i = 0; i < count + 2; ++i)  // mixed: split
            body += i % 3 ? "<trkpt lat=\"5\" lon=\"6\"><time>2021-01-01T00:00:00Z</time></trkpt>\n"
                          : "<trkpt lat=\"5\" lon=\"6\"/>\n";
        body += "</trkseg></trk>";
        GPXParser parser(QUrl::fromLocalFile(QStringLiteral("/fixtures/Times.gpx")));
        testing::internal::CaptureStdout();
        const bool parsed = parseText(parser, gpx11(body));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(parsed) << count;
        std::size_t segments = 0;
        for (const GPXTrack& track : *parser.tracks()) {
            for (const GPXSegment& segment : track.segments) {
                ++segments;
                // A view, not a copy: it is used only while the parser still holds the segment.
                const std::span<const GPXDate> times = segment.pointTimes();
                // Has to stop the test on a mismatch, because the loop below uses one index for
                // both the times and the points.
                ASSERT_EQ(times.size(), segment.points.size()) << count;
                for (std::size_t i = 0; i < times.size(); ++i) {
                    const std::optional<GPXDate> timestamp = segment.points[i].timestamp();
                    // NaN is unequal even to itself, so a missing time needs isnan instead of a
                    // comparison.
                    ASSERT_TRUE(timestamp ? times[i] == *timestamp : std::isnan(times[i])) << count << " " << i;
                }
            }
        }
        // The first track gives one timed and one untimed segment, placed in separate tracks, and
        // the mixed one gives two more by its split.
        EXPECT_EQ(segments, 4u) << count;
    }
}

// A document that breaks off inside a long segment is refused, whatever the segment held by then, and the reader
// reads the next document as usual.
TEST(GPXParser, ABreakInsideALongSegmentIsRefused)
{
    for (const int count : {100, 20000, 40000}) {
        std::string xml = gpx11("<trk><trkseg>");
        // Removes the closing root tag with its line breaks, eight characters, so that the track
        // and segment stay open and points can be appended.
        xml.resize(xml.size() - std::string("\n</gpx>\n").size());
        for (int i = 0; i < count; ++i)
            xml += "<trkpt lat=\"1\" lon=\"2\"><name>n</name></trkpt>";
        GPXParser parser(QUrl::fromLocalFile(QStringLiteral("/fixtures/Broken.gpx")));
        testing::internal::CaptureStdout();
        // The text ends in the middle of a tag, after count complete points have already been
        // read.
        EXPECT_FALSE(parseText(parser, xml + "<trkpt")) << count;
        // Uses the same parser on purpose; the single track checked below shows that nothing of
        // the broken document is left in the results.
        EXPECT_TRUE(parseText(parser, gpx11("<trk><trkseg><trkpt lat='1' lon='1'/></trkseg></trk>")));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(parser.tracks()->size(), 1u);
    }
}
