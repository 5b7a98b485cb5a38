#include "geotagging/GPXParser.h"

#include "geotagging/GPXParserPrivate.h"

#include <QFile>

#include <expat.h>

#include <cstring>

namespace {

// Namespace processing hands names over as "uri<separator>local"; this byte cannot occur in XML.
constexpr XML_Char namespaceSeparator = '\x01';
constexpr qint64 readSize = 64 * 1024;

struct ExpandedName {
    std::string_view namespaceURI;
    std::string_view localName;
};

// One pass over the name: element names come with their whole namespace URI in front.
ExpandedName splitName(const XML_Char* name)
{
    const char* separator = std::strchr(name, namespaceSeparator);
    if (!separator)
        return {{}, std::string_view(name)};
    return {std::string_view(name, static_cast<std::size_t>(separator - name)), std::string_view(separator + 1)};
}

GPXParser::Private* privateOf(void* userData)
{
    return static_cast<GPXParser::Private*>(userData);
}

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    const ExpandedName expanded = splitName(name);
    privateOf(userData)->didStartElement(expanded.localName, expanded.namespaceURI, attributes);
}

void XMLCALL endElement(void* userData, const XML_Char* name)
{
    const ExpandedName expanded = splitName(name);
    privateOf(userData)->didEndElement(expanded.localName, expanded.namespaceURI);
}

void XMLCALL characterData(void* userData, const XML_Char* data, int length)
{
    privateOf(userData)->foundCharacters(data, static_cast<std::size_t>(length));
}

void XMLCALL startCdataSection(void* userData)
{
    privateOf(userData)->inCdataSection = true;
}

void XMLCALL endCdataSection(void* userData)
{
    privateOf(userData)->inCdataSection = false;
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
    inCdataSection = false;
    currentTrack.reset();
    currentTrackSegment.reset();
    currentTrackPoint.reset();
    currentWaypoint.reset();
}

bool GPXParser::Private::run(const ByteSource& source)
{
    tracks.emplace();
    waypoints.emplace();
    trackValueKeyPaths.emplace();
    timeParser = std::make_unique<GPXTimeParser>();

    parser = XML_ParserCreateNS(nullptr, namespaceSeparator);
    if (!parser)
        return false;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characterData);
    XML_SetCdataSectionHandler(parser, startCdataSection, endCdataSection);
    // No external entity handler: external entities and the external DTD are never fetched.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    qint64 consumed = 0;
    while (parser) {
        // A token that is not complete yet is scanned again with every new buffer: read at least as much again
        // as is pending so that this stays linear, and refuse tokens no GPX file has.
        const qint64 pending = consumed - qMax<qint64>(XML_GetCurrentByteIndex(parser), 0);
        if (pending > tokenLimit) {
            parseErrorOccurred(QStringLiteral("markup larger than %1 bytes (line %2)")
                                   .arg(tokenLimit)
                                   .arg(XML_GetCurrentLineNumber(parser)));
            break;
        }
        const qint64 size = qMax(readSize, pending);
        void* buffer = XML_GetBuffer(parser, static_cast<int>(size));
        if (!buffer) {
            parseErrorOccurred(describeError(parser));
            break;
        }
        const qint64 length = source(static_cast<char*>(buffer), size);
        if (length < 0) {
            parseErrorOccurred(QStringLiteral("the file could not be read"));
            break;
        }
        const bool final = length == 0;
        if (XML_ParseBuffer(parser, static_cast<int>(length), final) != XML_STATUS_OK) {
            parseErrorOccurred(describeError(parser));
            break;
        }
        consumed += length;
        if (final) {
            didEndDocument();
            return true;
        }
    }
    return false;
}
