#pragma once

#include "geotagging/GPXElementName.h"
#include "geotagging/GPXParser.h"
#include "geotagging/GPXParserEventQueue.h"
#include "geotagging/GPXTimeParser.h"
#include "geotagging/LargeBlockAllocator.h"

#include <expat.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// The segment being read. Its points gather in one array that is never copied once it is large: a short segment
// grows an ordinary array; from a large block on, the points live in a mapped block whose pages move (the bytes are
// neither copied nor touched again) into a block twice as large when it is full, and into the exactly sized array
// of the result at the end tag. A long segment is thus written to memory once and never needs twice its size;
// capacity not yet written costs no memory. It is filled on the building thread, so the kernel's zeroing of fresh
// pages, when the points first reach them, does not stall the XML reading.
class GPXSegmentBuilder {
public:
    GPXSegmentBuilder() = default;
    ~GPXSegmentBuilder();
    GPXSegmentBuilder(const GPXSegmentBuilder&) = delete;
    GPXSegmentBuilder& operator=(const GPXSegmentBuilder&) = delete;

    void append(GPXPoint&& point);
    GPXSegment finish();

    std::optional<GPXDate> beginDate;
    std::optional<GPXDate> endDate;
    bool hasPointsWithTimestamp = false;
    bool hasPointsWithoutTimestamp = false;

private:
    static constexpr std::size_t firstSmallCapacity = 64;
    void moveToMappedBlock();
    void growMappedBlock();
    void releaseMappedBlock();

    GPXTimes m_times;              // the points' times, as they come
    GPXPoints m_small;             // while the points take less than a large block
    GPXPoint* m_mapped = nullptr;  // then: a mapped block of m_capacity points, m_count of them live
    std::size_t m_count = 0;
    std::size_t m_capacity = 0;
};

// The character data of the element being read, cut at GPXParser::textLimit. The usual text, a short number or
// time in one piece, is appended inline into room kept from element to element.
class GPXTextBuffer {
public:
    GPXTextBuffer();
    bool isCollecting() const { return m_collecting; }
    bool overflowed() const { return m_overflowed; }
    std::string_view text() const { return {m_data.get(), m_size}; }

    void begin()
    {
        m_size = 0;
        m_room = m_capacity;
        m_collecting = true;
        m_overflowed = false;
    }
    void append(const char* data, std::size_t length)
    {
        // No room is left while nothing is collected, nor once the text was cut.
        if (length <= m_room) [[likely]] {
            std::memcpy(m_data.get() + m_size, data, length);
            m_size += length;
            m_room -= length;
            return;
        }
        if (m_collecting && !m_overflowed)
            appendGrowing(data, length);
    }
    void end()
    {
        m_size = 0;
        m_room = 0;
        m_collecting = false;
        m_overflowed = false;
        if (m_capacity > keptCapacity) [[unlikely]]
            shrink();
    }

private:
    static constexpr std::size_t initialCapacity = 256;
    static constexpr std::size_t keptCapacity = 64 * 1024;  // more is given back after the element
    void appendGrowing(const char* data, std::size_t length);
    void shrink();

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_room = 0;  // what may still be appended in place
    bool m_collecting = false;
    bool m_overflowed = false;
};

// Splits the element names that namespace processing hands over as "uri<separator>local". A file's elements come
// from a few namespaces, so the last ones seen are kept, and a name is compared with them first, byte by byte up to
// the first difference (never past its end): then only the short local part needs measuring. The names' bytes are
// compared, never where the XML reader keeps them.
class GPXNameSplitter {
public:
    // Cannot occur in XML, so it marks the end of the namespace URI.
    static constexpr XML_Char separator = '\x01';

    struct Split {
        const char* localName;
        bool inExtensionNamespace;  // the namespace of the track-point extension
    };
    GPXNameSplitter() = default;
    GPXNameSplitter(const GPXNameSplitter&) = delete;
    GPXNameSplitter& operator=(const GPXNameSplitter&) = delete;

    Split split(const char* name)
    {
        const Namespace& last = m_known[m_lastMatch];
        if (last.size != 0 && std::strncmp(name, last.prefix, last.size) == 0)
            return {name + last.size, last.inExtensionNamespace};
        const Namespace& other = m_known[m_lastMatch ^ 1];
        if (other.size != 0 && std::strncmp(name, other.prefix, other.size) == 0) {
            m_lastMatch ^= 1;
            return {name + other.size, other.inExtensionNamespace};
        }
        return splitNew(name);
    }
    void forget();

private:
    Split splitNew(const char* name);

    // A track point's own namespace and its extension's; read for every element, so kept apart from the bytes.
    struct Namespace {
        const char* prefix = nullptr;  // the URI and the separator
        std::size_t size = 0;
        bool inExtensionNamespace = false;
    };
    Namespace m_known[2];
    unsigned m_lastMatch = 0;
    std::string m_prefixes[2];
};

// Classifies the element names that namespace processing hands over. A track log repeats a few elements in the
// same order, so the name that followed each name last time is kept with its classification: a name that is the
// one expected (compared whole, byte by byte up to the first difference) is neither split nor classified again.
class GPXElementNamer {
public:
    struct Named {
        GPXElement element;
        bool inExtensionNamespace;  // for the extension's elements only
    };

    Named name(const char* name)
    {
        const Entry& expected = m_entries[m_entries[m_previous].next];
        if (expected.fullName && std::strcmp(name, expected.fullName.get()) == 0) [[likely]] {
            m_previous = m_entries[m_previous].next;
            return expected.named;
        }
        return nameAnew(name);
    }
    void forget();

private:
    Named nameAnew(const char* name);

    static constexpr std::uint8_t capacity = 16;
    static constexpr std::uint8_t none = capacity;  // the entry that expects nothing
    struct Entry {
        std::unique_ptr<char[]> fullName;  // absent in unused entries and in `none`
        Named named{GPXElement::Other, false};
        std::uint8_t next = none;
    };
    Entry m_entries[capacity + 1];
    std::uint8_t m_used = 0;
    std::uint8_t m_previous = none;
    GPXNameSplitter m_splitter;
};

// A cut or whole text as the building thread gets it.
struct GPXText {
    std::string_view bytes;
    bool overflowed = false;  // cut at GPXParser::textLimit: then it counts as no number or time
    QString toQString() const;
};

// An event for the building thread: this header, `length` bytes, then padding to a whole header size.
struct GPXParserRecord {
    enum class Kind : std::uint8_t {
        StartTrack,
        StartSegment,
        StartPoint,  // a track point or waypoint; with both coordinates, the bytes are: latitude's length
                     // (std::uint32_t), latitude, longitude
        End,         // of a track point, segment, track or waypoint
        Text,        // of `element`, ended
    };
    static constexpr std::uint8_t hasCoordinates = 1;        // StartPoint
    static constexpr std::uint8_t inExtensionNamespace = 1;  // Text
    static constexpr std::uint8_t overflowed = 2;            // Text

    Kind kind;
    GPXElement element;
    std::uint8_t flags;
    std::uint32_t length;

    static std::size_t paddedSize(std::size_t length)
    {
        return sizeof(GPXParserRecord) + (length + sizeof(GPXParserRecord) - 1) / sizeof(GPXParserRecord)
            * sizeof(GPXParserRecord);
    }
};

struct GPXParser::Private {
    explicit Private(const QUrl& url) : gpxFileURL(url) {}

    bool run(const ByteSource& source);
    bool read(const ByteSource& source);
    void reset();

    // The XML reader's handlers; `userData` is the Private.
    static void XMLCALL startElementHandler(void* userData, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL endElementHandler(void* userData, const XML_Char* name);
    static void XMLCALL characterDataHandler(void* userData, const XML_Char* data, int length);
    static void XMLCALL startCdataSectionHandler(void* userData);
    static void XMLCALL endCdataSectionHandler(void* userData);

    // Events of the streaming XML reader, on the reading thread: they are turned into records for the building
    // thread. Elements arrive classified by their normalised local name; an end belongs to the last element still
    // open. `inExtensionNamespace`: the element is in a namespace of the track-point extension.
    // Inline: defined where the handlers call them, once per element.
    inline void didStartElement(GPXElement element, bool inExtensionNamespace, const char** attributes);
    void foundCharacters(const char* data, std::size_t length)
    {
        if (!inCdataSection)
            textBuffer.append(data, length);
    }
    inline void didEndElement();
    void parseErrorOccurred(const QString& description);
    void didEndDocument();
    // One record: its header, then the parts one after the other.
    inline void send(GPXParserRecord::Kind kind, GPXElement element, std::uint8_t flags = 0,
                     std::initializer_list<std::string_view> parts = {});
    void sendPoint(GPXElement element, const char* latitude, const char* longitude);

    // On the building thread: the results from the records.
    void build();
    void buildFrom(const char* records, std::size_t size);
    void startPoint(GPXElement element, std::optional<Decimal> latitude, std::optional<Decimal> longitude);
    void endElement(GPXElement element);
    void endTrackPoint();
    void endSegment();
    void endTrack();
    void endWaypoint();
    // `inExtensionNamespace`: the element is in a namespace of the track-point extension.
    void applyText(GPXElement element, bool inExtensionNamespace, const GPXText& text);
    void applyPointField(GPXPoint& point, GPXElement element, bool inExtensionNamespace, const GPXText& text);

    // The reading thread's, first: read or written for every element.
    GPXElementNamer elementNamer;
    GPXTextBuffer textBuffer;
    struct OpenElement {
        GPXElement element;
        bool inExtensionNamespace;
    };
    std::vector<OpenElement> openElements;  // from the root to the element being read
    bool inCdataSection = false;
    GPXParserEventQueue* queue = nullptr;  // while a parse runs
    XML_Parser parser = nullptr;
    QString refusedEncoding; // why the declared encoding was refused

    QUrl gpxFileURL;
    // Written by the building thread while a parse runs.
    std::optional<std::vector<GPXTrack>> tracks;
    std::optional<GPXValueKeySet> trackValueKeyPaths;
    std::optional<std::vector<GPXPoint>> waypoints;
    int trackNameIndex = 1;
    std::unique_ptr<GPXTimeParser> timeParser;
    std::optional<GPXTrack> currentTrack;
    std::optional<GPXSegmentBuilder> currentTrackSegment;
    std::optional<GPXPoint> currentTrackPoint;
    std::optional<GPXPoint> currentWaypoint;
};
