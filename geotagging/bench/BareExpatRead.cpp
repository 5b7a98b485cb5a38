// geotagging_bare_expat FILE
// The XML layer's own limit on a GPX file: expat set up as the reader sets it up (namespace processing with the
// same separator, external parameter entities never parsed), start, end and character-data handlers that do
// nothing, and the file read with the reader's unbuffered reads of the reader's block size straight into expat's
// buffer. Exit status 0 when the document is well formed.
#include "geotagging/GPXReadSize.h"

#include <expat.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

void XMLCALL ignoreStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignoreEnd(void*, const XML_Char*) {}
void XMLCALL ignoreText(void*, const XML_Char*, int) {}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 1;
    }
    const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        std::perror(argv[1]);
        return 1;
    }
    XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
    XML_SetElementHandler(parser, ignoreStart, ignoreEnd);
    XML_SetCharacterDataHandler(parser, ignoreText);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    constexpr int size = static_cast<int>(gpxReadSize);
    int status = 0;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, size);
        ssize_t length;
        do
            length = read(file, buffer, size);
        while (length < 0 && errno == EINTR);
        if (length < 0) {
            std::perror(argv[1]);
            status = 1;
            break;
        }
        if (XML_ParseBuffer(parser, static_cast<int>(length), length == 0) != XML_STATUS_OK) {
            std::fprintf(stderr, "%s: %s\n", argv[1], XML_ErrorString(XML_GetErrorCode(parser)));
            status = 2;
            break;
        }
        if (length == 0)
            break;
    }
    XML_ParserFree(parser);
    close(file);
    return status;
}
