#pragma once

#include "geotagging/GPXElementName.h"
#include "geotagging/GPXParser.h"
#include "geotagging/GPXTimeParser.h"

#include <string>
#include <string_view>

struct XML_ParserStruct;

// The segment being read. Points are gathered in chunks that grow from a few dozen points to 4 MiB and are moved
// into one exactly sized array at the end tag, so that a long segment never needs twice its size while it grows
// and a short one never touches a large block.
class GPXSegmentBuilder {
public:
    void append(GPXPoint&& point);
    GPXSegment finish();

    std::optional<GPXDate> beginDate;
    std::optional<GPXDate> endDate;
    bool hasPointsWithTimestamp = false;
    bool hasPointsWithoutTimestamp = false;

private:
    static constexpr std::size_t firstChunkSize = 64;
    static constexpr std::size_t largestChunkSize = 2 * LargeBlocks::hugePageSize / sizeof(GPXPoint);
    std::vector<GPXPoints> m_chunks;
    std::size_t m_count = 0;
};

// The character data of the element being read, cut at GPXParser::textLimit.
class GPXTextBuffer {
public:
    bool isCollecting() const { return m_collecting; }
    bool overflowed() const { return m_overflowed; }
    std::string_view text() const { return m_text; }
    QString toQString() const;

    void begin();
    void append(const char* data, std::size_t length);
    void end();

private:
    std::string m_text;
    bool m_collecting = false;
    bool m_overflowed = false;
};

struct GPXParser::Private {
    explicit Private(const QUrl& url) : gpxFileURL(url) {}

    bool run(const ByteSource& source);
    void reset();

    // Events of the streaming XML reader.
    // Elements arrive classified by their normalised local name.
    void didStartElement(GPXElement element, const char** attributes);
    void foundCharacters(const char* data, std::size_t length);
    void didEndElement(GPXElement element, std::string_view namespaceURI);
    void parseErrorOccurred(const QString& description);
    void didEndDocument();

    void endTrackPoint();
    void endSegment();
    void endTrack();
    void endWaypoint();
    void applyText(GPXElement element, std::string_view namespaceURI);
    void applyPointField(GPXPoint& point, GPXElement element, std::string_view namespaceURI);
    std::optional<Decimal> decimalText() const;

    QUrl gpxFileURL;
    std::optional<std::vector<GPXTrack>> tracks;
    std::optional<GPXValueKeySet> trackValueKeyPaths;
    std::optional<std::vector<GPXPoint>> waypoints;
    int trackNameIndex = 1;

    XML_ParserStruct* parser = nullptr;
    QString refusedEncoding; // why the declared encoding was refused
    GPXTextBuffer textBuffer;
    bool inCdataSection = false;
    std::unique_ptr<GPXTimeParser> timeParser;
    std::optional<GPXTrack> currentTrack;
    std::optional<GPXSegmentBuilder> currentTrackSegment;
    std::optional<GPXPoint> currentTrackPoint;
    std::optional<GPXPoint> currentWaypoint;
};
