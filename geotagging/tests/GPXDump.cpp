/*
 * Turns the reader's points, tracks and key sets into plain text, so that a test can compare a
 * whole parse with one expected string. dumpParser builds on dumpTracks and dumpKeys, and both
 * tracks and waypoints go through dumpPoint. parseText runs the other way, feeding a string to the
 * parser as a stream of bytes. Absent values are left out of a point but shown as a dash for dates
 * and keys.
 */
#include "GPXDump.h"

#include <QDateTime>

#include <sstream>

namespace {

std::string date(GPXDate value)
{
    // GPXDate counts seconds from the epoch, and the cast drops anything below a millisecond.
    // Milliseconds are printed only when not zero: 60 gives 1970-01-01T00:01:00Z and 1.5 gives
    // 1970-01-01T00:00:01.500Z.
    const auto milliseconds = static_cast<qint64>(value * 1000.0);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    return (milliseconds % 1000 ? time.toString(Qt::ISODateWithMs) : time.toString(Qt::ISODate)).toStdString();
}

std::string optionalDate(const std::optional<GPXDate>& value)
{
    return value ? date(*value) : std::string("-");
}

} // namespace

std::string dumpPoint(const GPXPoint& point)
{
    std::ostringstream out;
    const char* separator = "";
    for (GPXValueKey key : allGPXValueKeys) {
        if (const auto value = point.value(key)) {
            out << separator << gpxValueKeyName(key) << '=' << value->toStdString();
            separator = " ";
        }
    }
    // The comma operator keeps the separator's change under the same if; as two statements it
    // would need braces.
    if (const auto time = point.timestamp())
        out << separator << "time=" << date(*time), separator = " ";
    if (const auto sat = point.sat())
        out << separator << "sat=" << *sat, separator = " ";
    const std::pair<const char*, std::optional<QString>> texts[] = {
        {"name", point.name()}, {"desc", point.desc()}, {"cmt", point.cmt()},
        {"basename", point.basename()}, {"fix", point.fix()}};
    for (const auto& [label, text] : texts) {
        if (text)
            out << separator << label << "='" << text->toStdString() << "'", separator = " ";
    }
    return out.str();
}

std::string dumpTracks(const std::vector<GPXTrack>& tracks)
{
    std::ostringstream out;
    for (const GPXTrack& track : tracks) {
        out << "track '" << (track.name ? track.name->toStdString() : std::string("<none>")) << "' "
            << optionalDate(track.beginDate) << ' ' << optionalDate(track.endDate) << '\n';
        for (const GPXSegment& segment : track.segments) {
            out << "  segment " << optionalDate(segment.beginDate) << ' ' << optionalDate(segment.endDate)
                << (segment.hasPointsWithTimestamp ? " timed" : "")
                << (segment.hasPointsWithoutTimestamp ? " untimed" : "") << '\n';
            for (const GPXPoint& point : segment.points)
                out << "    " << dumpPoint(point) << '\n';
        }
    }
    return out.str();
}

std::string dumpKeys(const GPXValueKeySet& keys)
{
    std::string text;
    for (GPXValueKey key : keys.keys())
        text += std::string(text.empty() ? "" : " ") + gpxValueKeyName(key);
    return text;
}

std::string dumpParser(const GPXParser& parser)
{
    // A missing track list reads "no tracks", while an empty one adds no text. Keys likewise:
    // "keys: -" when missing, "keys: " when the set is empty.
    std::string text = parser.tracks() ? dumpTracks(*parser.tracks()) : std::string("no tracks\n");
    if (parser.waypoints()) {
        for (const GPXPoint& waypoint : *parser.waypoints())
            text += "waypoint " + dumpPoint(waypoint) + '\n';
    }
    text += "keys: " + (parser.trackValueKeyPaths() ? dumpKeys(*parser.trackValueKeyPaths()) : std::string("-"));
    return text + '\n';
}

bool parseText(GPXParser& parser, const std::string& xml)
{
    // The offset outlives each call of the lambda, so reads continue where the last stopped: 20
    // bytes arrive as 7, 7, 6 and then 0, the end.
    std::size_t offset = 0;
    return parser.parse([&](char* buffer, qint64 capacity) -> qint64 {
        // Small reads, so that tokens straddle buffers.
        const std::size_t length = std::min<std::size_t>({xml.size() - offset, std::size_t(capacity), 7});
        std::copy_n(xml.data() + offset, length, buffer);
        offset += length;
        return static_cast<qint64>(length);
    });
}
