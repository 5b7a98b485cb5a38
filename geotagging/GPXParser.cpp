#include "geotagging/GPXParser.h"

#include "geotagging/GPXEncodings.h"
#include "geotagging/GPXParserPrivate.h"
#include "geotagging/GPXReadSize.h"

#include <QFile>

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

constexpr qint64 readSize = gpxReadSize;

GPXParser::Private* privateOf(void* userData)
{
    return static_cast<GPXParser::Private*>(userData);
}

// Reads at least `minimum` bytes (fewer only at the end), at most `size`. 0 at the end, -1 on a read error,
// kStopped when the source stopped.
qint64 fill(const GPXParser::ByteSource& source, char* buffer, qint64 size, qint64 minimum)
{
    qint64 filled = 0;
    while (filled < minimum) {
        const qint64 length = source(buffer + filled, size - filled);
        if (length < 0)
            return length == GPXParser::kStopped ? GPXParser::kStopped : -1;
        if (length == 0)
            break;
        filled += length;
    }
    return filled;
}

int XMLCALL unknownEncoding(void* userData, const XML_Char* name, XML_Encoding* table)
{
    const GPXEncodings::Support support = GPXEncodings::fillTable(name, table->map);
    if (support == GPXEncodings::Support::SingleByte) {
        table->data = nullptr;
        table->convert = nullptr;
        table->release = nullptr;
        return XML_STATUS_OK;
    }
    privateOf(userData)->refusedEncoding = GPXEncodings::refusal(QString::fromUtf8(name), support);
    return XML_STATUS_ERROR;
}

QString describeError(XML_Parser parser)
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser))))
        .arg(XML_GetCurrentLineNumber(parser))
        .arg(XML_GetCurrentColumnNumber(parser) + 1);
}

} // namespace

GPXParser::GPXParser(const QUrl& gpxFileURL) : d(std::make_unique<Private>(gpxFileURL)) {}

GPXParser::~GPXParser()
{
    if (d->parser)
        XML_ParserFree(d->parser);
}

const QUrl& GPXParser::gpxFileURL() const { return d->gpxFileURL; }
const std::optional<std::vector<GPXTrack>>& GPXParser::tracks() const { return d->tracks; }
const std::optional<GPXValueKeySet>& GPXParser::trackValueKeyPaths() const { return d->trackValueKeyPaths; }
const std::optional<std::vector<GPXPoint>>& GPXParser::waypoints() const { return d->waypoints; }
int GPXParser::trackNameIndex() const { return d->trackNameIndex; }

std::optional<std::vector<GPXTrack>> GPXParser::takeTracks()
{
    return std::exchange(d->tracks, std::nullopt);
}

bool GPXParser::parse()
{
    if (!d->gpxFileURL.isLocalFile())
        return false;
    d->reset();
    QFile file(d->gpxFileURL.toLocalFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    return d->run([&file](char* buffer, qint64 capacity) { return file.read(buffer, capacity); });
}

bool GPXParser::parse(const ByteSource& source)
{
    if (!d->gpxFileURL.isLocalFile())
        return false;
    d->reset();
    return d->run(source);
}

void GPXParser::Private::reset()
{
    if (parser) {
        XML_ParserFree(parser);
        parser = nullptr;
    }
    tracks.reset();
    trackValueKeyPaths.reset();
    waypoints.reset();
    timeParser.reset();
    textBuffer.end();
    openElements.clear();
    elementNamer.forget();
    inCdataSection = false;
    currentTrack.reset();
    currentTrackSegment.reset();
    currentTrackPoint.reset();
    currentWaypoint.reset();
    refusedEncoding.clear();
}

bool GPXParser::Private::run(const ByteSource& source)
{
    tracks.emplace();
    waypoints.emplace();
    trackValueKeyPaths.emplace();
    timeParser = std::make_unique<GPXTimeParser>();

    // The points and tracks are built on a thread of their own from what the reading sends, and are complete
    // once it has taken everything sent.
    GPXParserEventQueue events;
    queue = &events;
    std::thread builder;
    try {
        builder = std::thread([this] { build(); });
    } catch (const std::system_error&) {
        // No thread to be had: everything is sent first and built afterwards on this one.
        events.holdEverything();
    }
    const bool complete = read(source);
    events.close();
    if (builder.joinable())
        builder.join();
    else
        build();
    queue = nullptr;
    return complete;
}

bool GPXParser::Private::read(const ByteSource& source)
{
    parser = XML_ParserCreateNS(nullptr, GPXNameSplitter::separator);
    if (!parser)
        return false;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, startElementHandler, endElementHandler);
    XML_SetCharacterDataHandler(parser, characterDataHandler);
    XML_SetCdataSectionHandler(parser, startCdataSectionHandler, endCdataSectionHandler);
    XML_SetUnknownEncodingHandler(parser, unknownEncoding, this);
    // No external entity handler: external entities and the external DTD are never fetched.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

#ifdef MV_EXPAT_HAS_REPARSE_DEFERRAL
    // Expat may put off scanning an unfinished token again until much more data came; the size check below needs
    // every buffer scanned, and the read sizes already keep the rescans linear.
    XML_SetReparseDeferralEnabled(parser, XML_FALSE);
#endif

    qint64 consumed = 0;
    qint64 pending = 0; // bytes of a token not complete yet at the end of what was parsed
    while (parser) {
        // A token that is not complete yet is scanned again with every new buffer: read at least as much again as
        // is pending so that this stays linear, and never so much that a token over the limit could complete.
        const qint64 size = std::min(std::max(readSize, pending), tokenLimit - pending);
        void* buffer = XML_GetBuffer(parser, static_cast<int>(size));
        if (!buffer) {
            parseErrorOccurred(describeError(parser));
            break;
        }
        // While a large token is pending, hand expat whole buffers however the source splits its data, so that
        // each rescan at least doubles what it covers.
        const qint64 length = fill(source, static_cast<char*>(buffer), size, pending >= readSize ? size : 1);
        if (length == GPXParser::kStopped) {
            XML_ParserFree(parser);
            parser = nullptr;
            break;
        }
        if (length < 0) {
            parseErrorOccurred(QStringLiteral("the file could not be read"));
            break;
        }
        const bool final = length == 0;
        if (XML_ParseBuffer(parser, static_cast<int>(length), final) != XML_STATUS_OK) {
            const bool encoding = XML_GetErrorCode(parser) == XML_ERROR_UNKNOWN_ENCODING && !refusedEncoding.isEmpty();
            parseErrorOccurred(encoding ? refusedEncoding : describeError(parser));
            break;
        }
        consumed += length;
        if (final) {
            didEndDocument();
            return true;
        }
        const XML_Index position = XML_GetCurrentByteIndex(parser);
        pending = position < 0 ? pending + length : consumed - position;
        if (pending >= tokenLimit) {
            parseErrorOccurred(QStringLiteral("markup larger than %1 bytes (line %2)")
                                   .arg(tokenLimit)
                                   .arg(XML_GetCurrentLineNumber(parser)));
            break;
        }
    }
    return false;
}
