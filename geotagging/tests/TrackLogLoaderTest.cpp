/*
 * Checks how TrackLogLoader orders the tracks of one file and what its load returns for good,
 * unreadable and cancelled input. The ordering cases build tracks in memory and compare them
 * through a compact text form. The load tests write GPX files into a temporary directory that has
 * to outlive the call, then pass their URLs with a shared cancel flag. A cancelled load gives no
 * value, while a finished one gives a log even if it holds no tracks. The last test also feeds
 * GPXParser directly through a callback and reads what was printed.
 */
#include "GPXTestLog.h"

#include "geotagging/GPXParser.h"
#include "geotagging/TrackLogLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

// The tag is stored as the latitude, which lets shape() tell the points apart after sorting.
// Without seconds the point keeps no timestamp at all, which is different from a time of 0.
GPXPoint at(std::optional<double> seconds, int tag)
{
    GPXPoint point(Decimal::fromInteger(tag), Decimal::fromInteger(0));
    if (seconds)
        point.setTimestamp(*seconds);
    return point;
}

GPXSegment segment(std::vector<GPXPoint> points) { return segmentOf(points); }

GPXTrack track(const char* name, std::vector<GPXSegment> segments)
{
    return trackOf(QString::fromLatin1(name), std::move(segments));
}

// Tags of the points (their latitudes), per segment, per track: "name:1,2|3 name2:4".
std::string shape(const std::vector<GPXTrack>& tracks)
{
    // The name is dereferenced without a check, so each track passed in needs one. Tags have to be
    // whole numbers, since the latitude is cut to an int.
    std::string text;
    for (const GPXTrack& t : tracks) {
        if (!text.empty())
            text += ' ';
        text += t.name->toStdString() + ':';
        for (std::size_t s = 0; s < t.segments.size(); ++s) {
            if (s)
                text += '|';
            const GPXSegment& seg = t.segments[s];
            for (std::size_t p = 0; p < seg.points.size(); ++p) {
                if (p)
                    text += ',';
                text += std::to_string(int(seg.points[p].latitude()->toDouble()));
                EXPECT_TRUE(seg.pointTimes().empty() || std::isnan(seg.pointTimes()[p]) == !seg.points[p].timestamp()
                            || seg.pointTimes()[p] == *seg.points[p].timestamp());
            }
        }
    }
    return text;
}

struct OrderCase {
    const char* name;
    std::vector<GPXTrack> tracks;
    const char* expected;
};

} // namespace

TEST(TrackLogLoader, OrdersOneFilesPointsSegmentsAndTracks)
{
    const std::optional<double> none;
    // In the first case the times 30, 10, 20, 10 belong to tags 1 to 4; sorting gives 10, 10, 20,
    // 30, and the tie keeps tag 2 before tag 4. In the segment case two segments begin at 10, so
    // the one ending at 20 precedes the one ending at 40, and the one beginning at 50 comes last.
    const OrderCase cases[] = {
        {"points by time, equal times in file order",
         {track("a", {segment({at(30, 1), at(10, 2), at(20, 3), at(10, 4)})})}, "a:2,4,3,1"},
        {"untimed points reversed", {track("a", {segment({at(none, 1), at(none, 2), at(none, 3)})})}, "a:3,2,1"},
        {"segments by begin date, then end date",
         {track("a", {segment({at(50, 1), at(60, 2)}), segment({at(10, 3), at(40, 4)}), segment({at(10, 5), at(20, 6)})})},
         "a:5,6|3,4|1,2"},
        {"tracks: undated first in reverse file order, then by time",
         {track("late", {segment({at(100, 1)})}), track("u1", {segment({at(none, 2)})}),
          track("early", {segment({at(5, 3)})}), track("u2", {segment({at(none, 4)})})},
         "u2:4 u1:2 early:3 late:1"},
        {"the untimed part of a split track comes first",
         {track("walk", {segment({at(10, 1), at(20, 2)})}), track("walk.1", {segment({at(none, 3), at(none, 4)})})},
         "walk.1:4,3 walk:1,2"},
        {"equal spans keep file order",
         {track("x", {segment({at(10, 1), at(20, 2)})}), track("y", {segment({at(10, 3), at(20, 4)})})}, "x:1,2 y:3,4"},
    };
    for (const OrderCase& c : cases) {
        // orderFileTracks sorts in place and the cases are const, so it works on a copy.
        std::vector<GPXTrack> tracks = c.tracks;
        TrackLogLoader::orderFileTracks(tracks);
        EXPECT_EQ(shape(tracks), c.expected) << c.name;
    }
}

namespace {

// The gpx element is left open here; a test closes it after adding its content, or leaves it open
// to get a broken file.
const char* gpxHead = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">";

// Each minute is used twice: 10 gives latitude 47.10 and time 10:10:00. It has to lie between 0
// and 59 to form a valid time.
std::string trackText(const char* name, std::initializer_list<int> minutes, const char* extra = "")
{
    std::string text = std::string("<trk><name>") + name + "</name><trkseg>";
    for (int m : minutes) {
        // snprintf cuts the text at 199 characters, so extra has to be short enough for the
        // closing trkpt tag to fit.
        char point[200];
        std::snprintf(point, sizeof point,
                      "<trkpt lat=\"47.%02d\" lon=\"8.5\"><ele>400</ele><time>2024-05-01T10:%02d:00Z</time>%s</trkpt>", m,
                      m, extra);
        text += point;
    }
    return text + "</trkseg></trk>";
}

// The QFile is closed when it goes out of scope, so the content is on disk before the caller hands
// the URL to the loader.
QUrl write(const QTemporaryDir& dir, const char* name, const std::string& text)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    return QUrl::fromLocalFile(file.fileName());
}

std::string names(const std::vector<GPXTrack>& tracks)
{
    std::string text;
    for (const GPXTrack& t : tracks)
        text += (text.empty() ? "" : " ") + t.name->toStdString();
    return text;
}

} // namespace

TEST(TrackLogLoader, LoadsFilesInTheirOrderAndNamesTheOnesThatGaveNoTracks)
{
    QTemporaryDir dir;
    // Well-formed XML, but nested 100,000 elements deep; the file is expected among the unreadable
    // ones, without the parser exhausting the stack.
    std::string nested = std::string(gpxHead);
    for (int i = 0; i < 100000; ++i)
        nested += "<extensions>";
    for (int i = 0; i < 100000; ++i)
        nested += "</extensions>";
    nested += "</gpx>";
    // The later track is written first, so the expected "B early B late" shows sorting inside a
    // file. Between files the list order counts: A at 10:10 stays ahead of B early at 10:01.
    const QUrl second = write(dir, "second.gpx", std::string(gpxHead) + trackText("B late", {50, 55}) +
                                                     trackText("B early", {1, 2}) + "</gpx>");
    const QUrl first = write(dir, "first.gpx", std::string(gpxHead) + trackText("A", {10, 20}) + "</gpx>");
    // Track C is complete before the text breaks off, yet it is missing from the expected names: a
    // file that fails midway contributes nothing.
    const QUrl broken = write(dir, "broken.gpx", std::string(gpxHead) + trackText("C", {30}) + "<trk><trkseg>");
    const QUrl empty = write(dir, "empty.gpx", "");
    // Each level refers 16 times to the one below, so expanding e7 would yield 16^7 = 268,435,456
    // copies of e0. The file has to be given up rather than expanded.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY e0 \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    for (int level = 1; level <= 7; ++level) {
        bomb += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 16; ++i)
            bomb += "&e" + std::to_string(level - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><gpx><trk><name>&e7;</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>";
    const QUrl entities = write(dir, "entities.gpx", bomb);
    const QUrl deep = write(dir, "deep.gpx", nested);
    // This file parses but holds no track, and that is enough to be listed in unreadableFiles.
    const QUrl waypointsOnly = write(dir, "waypoints.gpx",
                                     std::string(gpxHead) + "<wpt lat=\"1\" lon=\"2\"><ele>5</ele></wpt></gpx>");
    const QUrl missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.gpx")));

    const std::atomic<bool> cancelled{false};
    // The second good file stands behind three bad ones, which shows that a failure does not end
    // the load.
    const std::optional<TrackLog> log =
        TrackLogLoader::load({first, broken, empty, entities, second, deep, waypointsOnly, missing}, cancelled);
    ASSERT_TRUE(log);
    EXPECT_EQ(names(log->tracks), "A B early B late");
    // The failed files are reported in the order they were passed in, whatever order they finished
    // in.
    EXPECT_EQ(log->unreadableFiles, (QList<QUrl>{broken, empty, entities, deep, waypointsOnly, missing}));
    EXPECT_TRUE(log->trackValueKeyPaths.contains(GPXValueKey::Altitude));
}

TEST(TrackLogLoader, CancelStopsBeforeTheNextFileAndDeliversNothing)
{
    // More files than the machine reads at once: once one file is done and cancel is set, the files being read end
    // and no other file is begun.
    QTemporaryDir dir;
    QList<QUrl> files;
    // The number of files has to exceed the number read at once, otherwise all of them could
    // finish before the cancel takes effect.
    for (int i = 0; i < 64; ++i)
        files.append(write(dir, ("f" + std::to_string(i) + ".gpx").c_str(),
                           std::string(gpxHead) + trackText(("T" + std::to_string(i)).c_str(), {10, 20}) + "</gpx>"));
    std::atomic<bool> cancelled{false};
    std::vector<int> read;
    // The callback runs when a file is done and receives its index. It appends to a plain vector
    // without a lock, so the test relies on load making these calls one at a time.
    const std::optional<TrackLog> log = TrackLogLoader::load(files, cancelled, [&](int index) {
        read.push_back(index);
        cancelled = true;
    });
    EXPECT_FALSE(log);
    ASSERT_FALSE(read.empty());
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    EXPECT_LE(read.size(), std::size_t(std::max(1U, std::thread::hardware_concurrency())));
    EXPECT_LT(read.size(), std::size_t(files.size()));

    // Cancelled before the start: no file is read.
    read.clear();
    // The flag is still true from the run above.
    EXPECT_FALSE(TrackLogLoader::load(files, cancelled, [&](int index) { read.push_back(index); }));
    EXPECT_TRUE(read.empty());
}

TEST(TrackLogLoader, NothingReadableGivesAnEmptyLog)
{
    const std::atomic<bool> cancelled{false};
    const std::optional<TrackLog> log = TrackLogLoader::load({}, cancelled);
    // An empty list still gives a value, which keeps "nothing found" distinct from "cancelled".
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->tracks.empty());
    EXPECT_EQ(log->trackValueKeyPaths, GPXValueKeySet{});
}

// A cancel is not a broken file: the files being read when it comes end without a parse error in the log.
TEST(TrackLogLoader, ACancelledLoadLogsNoParseError)
{
    QTemporaryDir dir;
    std::string points;
    // 40,000 points make each large file slow enough to be still in progress when the small one is
    // done and its callback sets the flag.
    for (int i = 0; i < 40000; ++i)
        points += "<trkpt lat=\"47." + std::to_string(i) + "\" lon=\"8\"><time>2024-05-01T10:00:00Z</time></trkpt>";
    QList<QUrl> files{write(dir, "small.gpx", std::string(gpxHead) + trackText("S", {10}) + "</gpx>")};
    for (int i = 0; i < 8; ++i)
        files.append(write(dir, ("large" + std::to_string(i) + ".gpx").c_str(),
                           std::string(gpxHead) + "<trk><trkseg>" + points + "</trkseg></trk></gpx>"));
    std::atomic<bool> cancelled{false};
    // Google Test allows one capture at a time, so each has to be ended by GetCapturedStdout
    // before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(TrackLogLoader::load(files, cancelled, [&](int) { cancelled = true; }));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Abort!"), std::string::npos) << log;

    // The reader itself: a source that stops ends the parse quietly, unlike one that fails.
    for (const qint64 end : {GPXParser::kStopped, qint64(-1)}) {
        GPXParser parser(files.front());
        const std::string head = std::string(gpxHead) + "<trk><trkseg>";
        bool given = false;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(parser.parse([&](char* buffer, qint64 capacity) -> qint64 {
            // The first call delivers the opening tags and the second one ends the input, so the
            // parse stops inside an open trkseg in both rounds.
            if (given)
                return end;
            given = true;
            // The copy is limited to the capacity offered, as the buffer belongs to the parser.
            const qint64 length = std::min<qint64>(capacity, qint64(head.size()));
            std::copy_n(head.data(), length, buffer);
            return length;
        }));
        const std::string said = testing::internal::GetCapturedStdout();
        // Compares two booleans: the message has to appear for -1 and has to be absent for
        // kStopped.
        EXPECT_EQ(said.find("Abort! A GPX parse error has occurred") != std::string::npos, end == -1) << said;
    }
}
