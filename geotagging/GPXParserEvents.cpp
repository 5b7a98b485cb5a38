/*
 * Turns Expat's callbacks into packed records, and the records into points, segments, tracks and
 * waypoints. On the reading side the handlers classify names, gather text and send records to the
 * queue, using openElements, textBuffer and elementNamer. On the building side build takes the
 * chunks and replays their records into the current point, segment, track or waypoint. Records
 * have to be replayed in document order: a start record opens the object that later texts fill and
 * an End record closes. Finished segments go into the current track, and endTrack divides that
 * into timed and untimed tracks.
 */
#include "geotagging/GPXParserPrivate.h"

#include "geotagging/GeotaggingLog.h"
#include "geotagging/GeotaggingStrings.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Whether an attribute's name is `name` (with its NUL), compared a byte at a time up to the first difference: the
// names are short, and a library call per attribute of every point cost more.
template <std::size_t size>
bool isNamed(const char* attribute, const char (&name)[size])
{
    // The size counts the NUL: for "lat" it is 4, so "latitude" fails at index 3, and a shorter
    // attribute name stops at its own NUL before anything behind it is read.
    std::size_t i = 0;
    while (i < size && attribute[i] == name[i])
        ++i;
    return i == size;
}

// Expat passes the attributes as a null-terminated array of alternating names and values, hence
// the step of two. The first match wins and an absent attribute gives null. The result points into
// the reader's memory, so it must be used before the handler returns.
template <std::size_t size>
const char* attributeValue(const char** attributes, const char (&name)[size])
{
    for (const char** attribute = attributes; attribute && *attribute; attribute += 2) {
        if (isNamed(attribute[0], name))
            return attribute[1];
    }
    return nullptr;
}

// The first "lat" and the first "lon" attribute, in one pass.
void coordinateAttributes(const char** attributes, const char*& latitude, const char*& longitude)
{
    // Cleared first, so that a coordinate the tag lacks stays null, which sendPoint tests for.
    latitude = longitude = nullptr;
    for (const char** attribute = attributes; attribute && *attribute; attribute += 2) {
        if (!latitude && isNamed(attribute[0], "lat"))
            latitude = attribute[1];
        else if (!longitude && isNamed(attribute[0], "lon"))
            longitude = attribute[1];
    }
}

bool isTrackPointExtension(std::string_view namespaceURI)
{
    static constexpr std::string_view version1 = GeotaggingStrings::trackPointExtensionV1;
    static constexpr std::string_view version2 = GeotaggingStrings::trackPointExtensionV2;
    return namespaceURI == version1 || namespaceURI == version2;
}

// An optional sign and one or more ASCII digits, nothing else, within 64 bits.
std::optional<qint64> parseSat(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    // Accumulated negatively so that the most negative value fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. With -922337203685477580
        // gathered, a further 8 gives exactly the smallest value and passes; for a 9 the bound
        // truncates to -922337203685477579 and the text is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // 9223372036854775808 without a minus sign ends up here: it was gathered as the smallest
    // value, which cannot be negated within 64 bits.
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

// Whether the element's text can be kept (see applyText and applyPointField).
bool takesText(GPXElement element, bool inExtensionNamespace)
{
    switch (element) {
    case GPXElement::Name:
    case GPXElement::Time:
    case GPXElement::Ele:
    case GPXElement::Course:
    case GPXElement::Speed:
    case GPXElement::Fix:
    case GPXElement::Sat:
    case GPXElement::Hdop:
    case GPXElement::Vdop:
    case GPXElement::Pdop:
    case GPXElement::Desc:
    case GPXElement::Cmt:
        return true;
    case GPXElement::Atemp:
    case GPXElement::Wtemp:
    case GPXElement::Depth:
        return inExtensionNamespace;
    default:
        return false;
    }
}

// The file name without its extension, as unnamed tracks are called.
QString fileBaseName(const QUrl& url)
{
    const QString fileName = url.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "ride.gpx" gives "ride" and "a.b.gpx" gives "a.b". A name stays whole when its only dot
    // comes first (".gpx"), when a dot ends it ("ride.") or when it has none (-1).
    if (dot <= 0 || dot == fileName.size() - 1)
        return fileName;
    return fileName.left(dot);
}

} // namespace

GPXTextBuffer::GPXTextBuffer() : m_data(std::make_unique<char[]>(initialCapacity)), m_capacity(initialCapacity) {}

void GPXTextBuffer::appendGrowing(const char* data, std::size_t length)
{
    const auto limit = static_cast<std::size_t>(GPXParser::textLimit);
    std::size_t room = length;
    if (m_size + length > limit) {
        room = limit - m_size;
        // With 1048574 bytes kept and a 3-byte character arriving, room starts at 2; data[2] and
        // data[1] are continuation bytes, so it falls to 0 and the whole character is left out.
        // Room is less than length here, so data[room] is readable.
        while (room > 0 && (static_cast<unsigned char>(data[room]) & 0xC0) == 0x80)
            --room;  // never cut a character in two
        m_overflowed = true;
    }
    if (m_size + room > m_capacity) {
        // Doubling keeps the total copying of a long text proportional to its length. m_size +
        // room is within the limit by now, so the cap cannot make the array too small.
        const std::size_t capacity = std::min(limit, std::max(2 * m_capacity, m_size + room));
        auto grown = std::make_unique<char[]>(capacity);
        std::memcpy(grown.get(), m_data.get(), m_size);
        m_data = std::move(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_data.get() + m_size, data, room);
    m_size += room;
    m_room = m_overflowed ? 0 : m_capacity - m_size;
}

// Replaces a grown array with one of the initial capacity and drops the bytes in it. m_size and
// m_room are not touched here, so they must be set anew before the buffer is read or appended to.
void GPXTextBuffer::shrink()
{
    m_data = std::make_unique<char[]>(initialCapacity);
    m_capacity = initialCapacity;
}

QString GPXText::toQString() const
{
    // The cast to int fits because textBuffer cuts texts at textLimit, 1 MiB.
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

GPXSegmentBuilder::~GPXSegmentBuilder()
{
    releaseMappedBlock();
}

// Points are destroyed by count but the block is returned by capacity, since the slots past
// m_count hold no objects. Clearing the members makes another call, such as the destructor's after
// finish, do nothing.
void GPXSegmentBuilder::releaseMappedBlock()
{
    if (!m_mapped)
        return;
    std::destroy_n(m_mapped, m_count);
    LargeBlocks::deallocate(m_mapped, m_capacity * sizeof(GPXPoint));
    m_mapped = nullptr;
    m_count = 0;
    m_capacity = 0;
}

// Keeps points in a vector while they are few and in a mapped block once doubling the vector would
// reach LargeBlocks::threshold. From then on growth relocates the block instead of moving the
// points one at a time.
void GPXSegmentBuilder::append(GPXPoint&& point)
{
    // Read before the point is moved from. NaN marks a point without a timestamp, so that times
    // and points keep matching indexes.
    m_times.push_back(point.timestamp().value_or(std::numeric_limits<GPXDate>::quiet_NaN()));
    if (!m_mapped) {
        if (m_small.size() < m_small.capacity()) {
            m_small.push_back(std::move(point));
            return;
        }
        if (m_small.empty()) {
            m_small.reserve(firstSmallCapacity);
            m_small.push_back(std::move(point));
            return;
        }
        // If a point took 100 bytes and the threshold were 1000, a full vector of 4 would grow to
        // 8 (800 bytes), while a full vector of 8 would go to a mapped block, as 1600 is too much.
        if (2 * m_small.capacity() * sizeof(GPXPoint) < LargeBlocks::threshold) {
            m_small.reserve(2 * m_small.capacity());
            m_small.push_back(std::move(point));
            return;
        }
        moveToMappedBlock();
    }
    if (m_count == m_capacity)
        growMappedBlock();
    ::new (static_cast<void*>(m_mapped + m_count)) GPXPoint(std::move(point));
    ++m_count;
    // The next point's cache lines are fetched while it is parsed, not when it is stored (a prefetch past the
    // block's end is ignored).
    const char* const next = reinterpret_cast<const char*>(m_mapped + m_count);
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + 64, 1);
    __builtin_prefetch(next + sizeof(GPXPoint) - 1, 1);
}

void GPXSegmentBuilder::moveToMappedBlock()
{
    // The vector was doubled only while the result stayed below the threshold, so its points fit
    // in a block of twice that size, as long as firstSmallCapacity is below the threshold too. In
    // the example above, 8 points move into a block for 20.
    m_capacity = 2 * LargeBlocks::threshold / sizeof(GPXPoint);
    m_mapped = static_cast<GPXPoint*>(LargeBlocks::allocate(m_capacity * sizeof(GPXPoint)));
    std::uninitialized_move(m_small.begin(), m_small.end(), m_mapped);
    m_count = m_small.size();
    // Destroys the moved-from points and frees their array, which clear would keep allocated.
    GPXPoints().swap(m_small);
}

void GPXSegmentBuilder::growMappedBlock()
{
    const std::size_t capacity = 2 * m_capacity;
    void* block = LargeBlocks::allocate(capacity * sizeof(GPXPoint));
    // No move constructor or destructor runs here, so GPXPoint has to stay valid when its bytes
    // appear at another address: it must not hold pointers into itself. m_count is unchanged.
    LargeBlocks::relocate(m_mapped, m_capacity * sizeof(GPXPoint), block, capacity * sizeof(GPXPoint));
    m_mapped = static_cast<GPXPoint*>(block);
    m_capacity = capacity;
}

GPXSegment GPXSegmentBuilder::finish()
{
    GPXSegment segment;
    if (m_mapped) {
        // Reserved before relocating, because data() has to be the final array: a reallocation
        // during the loop below would move points that the vector does not count yet.
        segment.points.reserve(m_count);
        // Decided by the points held, not by the block's capacity. With 100-byte points and a
        // threshold of 1000, a block for 20 that holds 9 points (900 bytes) is emptied point by
        // point instead.
        if (m_count * sizeof(GPXPoint) >= LargeBlocks::threshold) {
            // The result's array is a mapped block too: the points' pages move into it and it adopts them.
            LargeBlocks::relocate(m_mapped, m_capacity * sizeof(GPXPoint), segment.points.data(),
                                  m_count * sizeof(GPXPoint));
            // The tag constructor lets the vector count each point already lying in its array. The
            // builder then forgets the block without destroying anything, since the points now
            // belong to the segment.
            for (std::size_t i = 0; i < m_count; ++i)
                segment.points.emplace_back(LargeBlockRelocated{});
            m_mapped = nullptr;
            m_count = 0;
            m_capacity = 0;
        } else {
            std::move(m_mapped, m_mapped + m_count, std::back_inserter(segment.points));
            releaseMappedBlock();
        }
    } else {
        segment.points.reserve(m_small.size());
        std::move(m_small.begin(), m_small.end(), std::back_inserter(segment.points));
        GPXPoints().swap(m_small);
    }
    segment.times = std::move(m_times);
    segment.beginDate = beginDate;
    segment.endDate = endDate;
    segment.hasPointsWithTimestamp = hasPointsWithTimestamp;
    segment.hasPointsWithoutTimestamp = hasPointsWithoutTimestamp;
    return segment;
}

GPXNameSplitter::Split GPXNameSplitter::splitNew(const char* name)
{
    // Local names are short, so the separator is looked for from the end.
    const std::size_t length = std::strlen(name);
    const void* found = memrchr(name, separator, length);
    // A name without a namespace is its own local name, and the remembered prefixes stay as they
    // are.
    if (!found)
        return {name, false};
    // For a namespace of 20 characters the separator is at index 20 and local is 21: the local
    // name starts there, and the first 20 characters are compared as the URI.
    const std::size_t local = static_cast<std::size_t>(static_cast<const char*>(found) - name) + 1;
    // Kept in place of the one that matched less recently.
    m_lastMatch ^= 1;
    // The entry in m_known points into this string, so both have to be replaced together. The
    // stored prefix includes the separator.
    m_prefixes[m_lastMatch].assign(name, local);
    const bool extension = isTrackPointExtension(std::string_view(name, local - 1));
    m_known[m_lastMatch] = {m_prefixes[m_lastMatch].data(), local, extension};
    return {name + local, extension};
}

// Classifies a name in full, then finds or adds its entry by a linear search over the names seen
// so far. The namespace flag is set just for the three extension elements; for the others it stays
// false wherever they come from.
GPXElementNamer::Named GPXElementNamer::nameAnew(const char* name)
{
    const GPXNameSplitter::Split split = m_splitter.split(name);
    const GPXElement element = classifyGPXElement(split.localName);
    const bool extensionElement =
        element == GPXElement::Atemp || element == GPXElement::Wtemp || element == GPXElement::Depth;
    const Named named{element, extensionElement && split.inExtensionNamespace};
    std::uint8_t index = 0;
    while (index < m_used && std::strcmp(name, m_entries[index].fullName.get()) != 0)
        ++index;
    if (index == m_used) {
        if (m_used < capacity) {
            const std::size_t size = std::strlen(name) + 1;
            m_entries[index].fullName = std::make_unique<char[]>(size);
            std::memcpy(m_entries[index].fullName.get(), name, size);
            m_entries[index].named = named;
            ++m_used;
        } else {
            index = none;  // a file of many names: the others go unremembered
        }
    }
    // Links the previous name's entry to this one, recording which name followed it last. After an
    // unremembered name m_previous is none, so no link is made from it.
    if (m_previous != none)
        m_entries[m_previous].next = index;
    m_previous = index;
    return named;
}

// The link position is reset with the entries, or the first name of the next document would be
// linked from an entry that was cleared.
void GPXElementNamer::forget()
{
    for (Entry& entry : m_entries)
        entry = Entry();
    m_used = 0;
    m_previous = none;
    m_splitter.forget();
}

void GPXNameSplitter::forget()
{
    for (Namespace& known : m_known)
        known = Namespace();
    m_lastMatch = 0;
}

// Each element is pushed, unknown ones too, because didEndElement pops one per end tag and takes
// it for the element that ends. A desc that holds "a" and then a child element loses its text: the
// child's start stops the gathering, and the end of desc finds nothing to send.
void GPXParser::Private::didStartElement(GPXElement element, bool inExtensionNamespace, const char** attributes)
{
    openElements.push_back({element, inExtensionNamespace});
    // Text is gathered only for the elements that take it; any other element's start ends its parent's text, as
    // the start of an element that takes text does.
    if (takesText(element, inExtensionNamespace))
        textBuffer.begin();
    else
        textBuffer.end();
    switch (element) {
    case GPXElement::Gpx: {
        // Logged here, in order with the reading's own messages.
        const char* creator = attributeValue(attributes, "creator");
        const char* version = attributeValue(attributes, "version");
        geotaggingLog(QLatin1String(GeotaggingStrings::creatorLogPrefix) + QString::fromUtf8(creator ? creator : "")
                      + QLatin1String(GeotaggingStrings::versionLogInfix)
                      + QString::fromUtf8(version ? version : ""));
        break;
    }
    case GPXElement::Trk:
        send(GPXParserRecord::Kind::StartTrack, element);
        break;
    case GPXElement::Trkseg:
        send(GPXParserRecord::Kind::StartSegment, element);
        break;
    case GPXElement::Trkpt:
    case GPXElement::Wpt:
    {
        const char* latitude;
        const char* longitude;
        coordinateAttributes(attributes, latitude, longitude);
        sendPoint(element, latitude, longitude);
        break;
    }
    default:
        break;
    }
}

void GPXParser::Private::didEndElement()
{
    if (openElements.empty())
        return;
    const OpenElement open = openElements.back();
    openElements.pop_back();
    const GPXElement element = open.element;
    // Text is still being gathered only when no other element started since this one, which took it: this is
    // then the element whose text it is, and none of the elements below.
    if (textBuffer.isCollecting()) {
        const std::uint8_t flags = (open.inExtensionNamespace ? GPXParserRecord::inExtensionNamespace : 0)
            | (textBuffer.overflowed() ? GPXParserRecord::overflowed : 0);
        send(GPXParserRecord::Kind::Text, element, flags, {textBuffer.text()});
        textBuffer.end();
        return;
    }
    switch (element) {
    case GPXElement::Trkpt:
    case GPXElement::Trkseg:
    case GPXElement::Trk:
    case GPXElement::Wpt:
        send(GPXParserRecord::Kind::End, element);
        break;
    default:
        break;
    }
    textBuffer.end();
}

// Writes one record: header, then the parts back to back, then padding. buildFrom steps by the
// same paddedSize, so the two must agree on it. As reserve returns contiguous room for the whole
// record, no record is spread over two chunks.
void GPXParser::Private::send(GPXParserRecord::Kind kind, GPXElement element, std::uint8_t flags,
                             std::initializer_list<std::string_view> parts)
{
    std::size_t length = 0;
    for (const std::string_view part : parts)
        length += part.size();
    const std::size_t size = GPXParserRecord::paddedSize(length);
    const GPXParserRecord record{kind, element, flags, static_cast<std::uint32_t>(length)};
    char* at = queue->reserve(size);
    std::memcpy(at, &record, sizeof record);
    at += sizeof record;
    for (const std::string_view part : parts) {
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    // Committed after the bytes are written, for the full padded size, so the next record starts
    // where buildFrom will look for it.
    queue->commit(size);
}

// Sends the coordinates as text, leaving the conversion to the building side. The latitude's
// length goes first, as the texts carry no NUL: "47.5" and "8.25" make a payload of 4 + 4 + 4 = 12
// bytes. With either attribute absent neither is sent, but the point is still opened so that its
// child texts have an owner.
void GPXParser::Private::sendPoint(GPXElement element, const char* latitude, const char* longitude)
{
    if (!latitude || !longitude) {
        send(GPXParserRecord::Kind::StartPoint, element);
        return;
    }
    const std::string_view latitudeText(latitude);
    const auto latitudeLength = static_cast<std::uint32_t>(latitudeText.size());
    send(GPXParserRecord::Kind::StartPoint, element, GPXParserRecord::hasCoordinates,
         {std::string_view(reinterpret_cast<const char*>(&latitudeLength), sizeof latitudeLength), latitudeText,
          std::string_view(longitude)});
}

void XMLCALL GPXParser::Private::startElementHandler(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto* self = static_cast<Private*>(userData);
    const GPXElementNamer::Named named = self->elementNamer.name(name);
    self->didStartElement(named.element, named.inExtensionNamespace, attributes);
}

// The end tag names the element its start tag opened (the XML reader checks that), so its name is not read again.
void XMLCALL GPXParser::Private::endElementHandler(void* userData, const XML_Char*)
{
    static_cast<Private*>(userData)->didEndElement();
}

// Expat may deliver one text in several calls, and the data has no terminating NUL, so the length
// has to go along.
void XMLCALL GPXParser::Private::characterDataHandler(void* userData, const XML_Char* data, int length)
{
    static_cast<Private*>(userData)->foundCharacters(data, static_cast<std::size_t>(length));
}

void XMLCALL GPXParser::Private::startCdataSectionHandler(void* userData)
{
    static_cast<Private*>(userData)->inCdataSection = true;
}

void XMLCALL GPXParser::Private::endCdataSectionHandler(void* userData)
{
    static_cast<Private*>(userData)->inCdataSection = false;
}

// Runs until the queue is closed and drained. A chunk is given back only after buildFrom is done
// with it, because the texts are views into its bytes and the writer may refill it at once.
void GPXParser::Private::build()
{
    GPXParserEventQueue::Chunk chunk;
    while (queue->take(chunk)) {
        buildFrom(chunk.bytes.get(), chunk.size);
        queue->giveBack(std::move(chunk));
    }
}

void GPXParser::Private::buildFrom(const char* records, std::size_t size)
{
    for (std::size_t at = 0; at < size;) {
        GPXParserRecord record;
        // Copied out instead of being read in place, which needs no assumption about the alignment
        // of the bytes.
        std::memcpy(&record, records + at, sizeof record);
        const char* const bytes = records + at + sizeof record;
        // Advanced before the switch, so that leaving any case goes on with the next record; bytes
        // still points at this one's payload.
        at += GPXParserRecord::paddedSize(record.length);
        switch (record.kind) {
        case GPXParserRecord::Kind::StartTrack:
            currentTrack.emplace();
            break;
        case GPXParserRecord::Kind::StartSegment:
            currentTrackSegment.emplace();
            break;
        case GPXParserRecord::Kind::StartPoint: {
            if (!(record.flags & GPXParserRecord::hasCoordinates)) {
                startPoint(record.element, std::nullopt, std::nullopt);
                break;
            }
            std::uint32_t latitudeLength;
            std::memcpy(&latitudeLength, bytes, sizeof latitudeLength);
            const char* const latitude = bytes + sizeof latitudeLength;
            // In the 12-byte example the latitude takes the 4 bytes after the length, and the
            // longitude the remaining 12 - 4 - 4 = 4.
            startPoint(record.element, Decimal::fromString(std::string_view(latitude, latitudeLength)),
                       Decimal::fromString(std::string_view(latitude + latitudeLength,
                                                            record.length - sizeof latitudeLength - latitudeLength)));
            break;
        }
        case GPXParserRecord::Kind::End:
            endElement(record.element);
            break;
        case GPXParserRecord::Kind::Text:
            applyText(record.element, record.flags & GPXParserRecord::inExtensionNamespace,
                      GPXText{std::string_view(bytes, record.length), (record.flags & GPXParserRecord::overflowed) != 0});
            break;
        }
    }
}

void GPXParser::Private::startPoint(GPXElement element, std::optional<Decimal> latitude, std::optional<Decimal> longitude)
{
    if (element == GPXElement::Wpt) {
        currentWaypoint.emplace(latitude, longitude);
        return;
    }
    // The coordinates come together or not at all, so testing the latitude covers both. Waypoints
    // returned above, so their coordinates do not add to the track's keys.
    if (latitude) {
        trackValueKeyPaths->insert(GPXValueKey::Latitude);
        trackValueKeyPaths->insert(GPXValueKey::Longitude);
    }
    currentTrackPoint.emplace(latitude, longitude);
}

void GPXParser::Private::endElement(GPXElement element)
{
    switch (element) {
    case GPXElement::Trkpt:
        endTrackPoint();
        break;
    case GPXElement::Trkseg:
        endSegment();
        break;
    case GPXElement::Trk:
        endTrack();
        break;
    case GPXElement::Wpt:
        endWaypoint();
        break;
    default:
        break;
    }
}

// The innermost open object gets the text, so a name inside a track point names the point and not
// the track. A text met while nothing is open, such as the name in the file's metadata, is
// ignored.
void GPXParser::Private::applyText(GPXElement element, bool inExtensionNamespace, const GPXText& text)
{
    if (currentTrackPoint) {
        applyPointField(*currentTrackPoint, element, inExtensionNamespace, text);
        return;
    }
    if (currentTrackSegment)
        return;  // inside a segment only points take texts
    if (currentTrack && element == GPXElement::Name) {
        currentTrack->name = text.toQString();
        return;
    }
    if (currentWaypoint)
        applyPointField(*currentWaypoint, element, inExtensionNamespace, text);
}

void GPXParser::Private::endTrackPoint()
{
    if (!currentTrackSegment)
        return;
    // A point without coordinates is discarded here, and its timestamp does not affect the
    // segment's dates or flags.
    if (currentTrackPoint && currentTrackPoint->hasCoordinates()) {
        GPXSegmentBuilder& segment = *currentTrackSegment;
        if (const auto timestamp = currentTrackPoint->timestamp()) {
            // Assigned as plain values: copying the optional whole would load it as a word after a byte store.
            const GPXDate date = *timestamp;
            // Points need not be in time order, so the range is a running minimum and maximum:
            // times 30, 10, 20 give 10 to 30.
            if (!segment.beginDate || *segment.beginDate > date)
                segment.beginDate = date;
            if (!segment.endDate || *segment.endDate < date)
                segment.endDate = date;
            segment.hasPointsWithTimestamp = true;
        } else {
            segment.hasPointsWithoutTimestamp = true;
        }
        segment.append(std::move(*currentTrackPoint));
    }
    currentTrackPoint.reset();
}

void GPXParser::Private::endSegment()
{
    if (!currentTrack || !currentTrackSegment)
        return;
    // finish moves the points out of the builder, so the builder is dropped right after and cannot
    // be used for another segment.
    GPXSegment segment = currentTrackSegment->finish();
    currentTrackSegment.reset();
    // Widens the track's range to cover the segment's; undated segments leave it alone.
    if (segment.isDated()) {
        if (!currentTrack->beginDate || *currentTrack->beginDate > *segment.beginDate)
            currentTrack->beginDate = segment.beginDate;
        if (!currentTrack->endDate || *currentTrack->endDate < *segment.endDate)
            currentTrack->endDate = segment.endDate;
    }
    currentTrack->segments.push_back(std::move(segment));
}

// Names the track if needed, sorts its segments into timed and untimed ones, and stores up to two
// tracks. A segment with both kinds of points is divided between the two lists.
void GPXParser::Private::endTrack()
{
    if (!currentTrack)
        return;
    GPXTrack track = std::move(*currentTrack);
    currentTrack.reset();
    // The index advances even when the track is then dropped for having no segments, so a number
    // can be missing among the stored names.
    if (!track.name) {
        track.name = fileBaseName(gpxFileURL) + QLatin1String(GeotaggingStrings::unnamedTrackInfix)
            + QString::number(trackNameIndex);
        ++trackNameIndex;
    }
    if (track.segments.empty())
        return;

    std::vector<GPXSegment> timed;
    std::vector<GPXSegment> untimed;
    for (GPXSegment& segment : track.segments) {
        if (segment.hasPointsWithTimestamp && segment.hasPointsWithoutTimestamp) {
            // The timed part can take over the dates unchanged, because endTrackPoint derived them
            // from points with a timestamp alone.
            GPXSegment timedPart;
            timedPart.beginDate = segment.beginDate;
            timedPart.endDate = segment.endDate;
            timedPart.hasPointsWithTimestamp = true;
            GPXSegment untimedPart;
            untimedPart.hasPointsWithoutTimestamp = true;
            // Points at times 10, none and 20 become a timed part with 10 and 20 and an untimed
            // part with one point. The order within each part is kept, and times is rebuilt in
            // step with points.
            for (GPXPoint& point : segment.points) {
                GPXSegment& part = point.timestamp() ? timedPart : untimedPart;
                part.times.push_back(point.timestamp().value_or(std::numeric_limits<GPXDate>::quiet_NaN()));
                part.points.push_back(std::move(point));
            }
            // Swapping frees the emptied arrays now, before the following segments are divided,
            // instead of when the track goes out of scope.
            GPXPoints().swap(segment.points);
            GPXTimes().swap(segment.times);
            if (!timedPart.points.empty())
                timed.push_back(std::move(timedPart));
            if (!untimedPart.points.empty())
                untimed.push_back(std::move(untimedPart));
        } else if (!segment.hasPointsWithTimestamp && segment.hasPointsWithoutTimestamp) {
            untimed.push_back(std::move(segment));
        } else {
            // Besides fully timed segments, this takes a segment without points, for which neither
            // flag is set.
            timed.push_back(std::move(segment));
        }
    }

    // Noted before the list is moved away, since the untimed track's name depends on it.
    const bool hasTimed = !timed.empty();
    if (hasTimed) {
        GPXTrack timedTrack{std::move(timed), track.name, track.beginDate, track.endDate};
        tracks->push_back(std::move(timedTrack));
    }
    if (!untimed.empty()) {
        QString name = *track.name;
        // The suffix tells the two tracks apart when both exist; an entirely untimed track keeps
        // its plain name. A track "Walk" with one timed and one mixed segment gives "Walk" with
        // two segments and a suffixed one with a single segment.
        if (hasTimed)
            name += QLatin1String(GeotaggingStrings::untimedTrackSuffix);
        tracks->push_back(GPXTrack{std::move(untimed), std::move(name), std::nullopt, std::nullopt});
    }
}

void GPXParser::Private::endWaypoint()
{
    if (!currentWaypoint)
        return;
    GPXPoint waypoint = std::move(*currentWaypoint);
    currentWaypoint.reset();
    if (!waypoint.hasCoordinates())
        return;
    // Name "Hut" with desc "Water" gives the basename "Hut" and the name "Hut Water"; cmt is used
    // only when desc is absent. Without a name, desc or else cmt becomes the name and no basename
    // is set here.
    if (const auto name = waypoint.name()) {
        waypoint.setBasename(name);
        if (const auto desc = waypoint.desc())
            waypoint.setName(*name + QLatin1Char(' ') + *desc);
        else if (const auto cmt = waypoint.cmt())
            waypoint.setName(*name + QLatin1Char(' ') + *cmt);
    } else if (const auto desc = waypoint.desc()) {
        waypoint.setName(desc);
    } else if (const auto cmt = waypoint.cmt()) {
        waypoint.setName(cmt);
    }
    waypoints->push_back(std::move(waypoint));
}

void GPXParser::Private::applyPointField(GPXPoint& point, GPXElement element, bool inExtensionNamespace,
                                         const GPXText& text)
{
    // A cut text is not the number the file wrote.
    const auto decimalText = [&text] {
        return text.overflowed ? Decimal::notANumber() : Decimal::fromString(text.bytes);
    };
    // Also notes that the key occurred, even when the text was cut and the stored value is not a
    // number.
    const auto recordValue = [&](GPXValueKey key) {
        point.setValue(key, decimalText());
        trackValueKeyPaths->insert(key);
    };
    switch (element) {
    case GPXElement::Time:
        // A cut or unreadable time leaves the timestamp as it was; a point that never gets one
        // counts as untimed in endTrackPoint.
        if (!text.overflowed) {
            if (GPXDate date; timeParser->parse(text.bytes, date))
                point.setTimestamp(date);
        }
        break;
    case GPXElement::Ele:
        recordValue(GPXValueKey::Altitude);
        break;
    case GPXElement::Course:
        recordValue(GPXValueKey::Heading);
        break;
    case GPXElement::Speed:
        recordValue(GPXValueKey::Speed);
        break;
    case GPXElement::Fix:
        point.setFix(text.toQString());
        break;
    case GPXElement::Sat:
        point.setSat(text.overflowed ? std::nullopt : parseSat(text.bytes));
        break;
    // These three values are stored on the point without being added to trackValueKeyPaths, unlike
    // those that go through recordValue.
    case GPXElement::Hdop:
        point.setValue(GPXValueKey::Dhop, decimalText());
        break;
    case GPXElement::Vdop:
        point.setValue(GPXValueKey::Vhop, decimalText());
        break;
    case GPXElement::Pdop:
        point.setValue(GPXValueKey::Phop, decimalText());
        break;
    case GPXElement::Desc:
        point.setDesc(text.toQString());
        break;
    case GPXElement::Cmt:
        point.setCmt(text.toQString());
        break;
    case GPXElement::Name:
        point.setName(text.toQString());
        break;
    case GPXElement::Atemp:
        if (inExtensionNamespace)
            recordValue(GPXValueKey::AmbientTemperature);
        break;
    case GPXElement::Wtemp:
        if (inExtensionNamespace)
            recordValue(GPXValueKey::WaterTemperature);
        break;
    case GPXElement::Depth:
        if (inExtensionNamespace)
            recordValue(GPXValueKey::WaterDepth);
        break;
    default:
        break;
    }
}

// Clearing the pointer after freeing lets didEndDocument, or a second error, run later without
// freeing the reader twice.
void GPXParser::Private::parseErrorOccurred(const QString& description)
{
    geotaggingLog(QLatin1String(GeotaggingStrings::parseErrorLogPrefix) + description);
    if (parser) {
        XML_ParserFree(parser);
        parser = nullptr;
    }
}

void GPXParser::Private::didEndDocument()
{
    if (parser) {
        XML_ParserFree(parser);
        parser = nullptr;
    }
}
