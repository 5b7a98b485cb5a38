/*
 * Builds the byte table that lets the XML reader decode a single-byte encoding, by having an ICU
 * converter decode each of the 256 bytes in turn. The reader's unknown-encoding callback calls
 * fillTable first and, for a result other than SingleByte, hands it to refusal for the user's
 * message.
 */
#include "geotagging/GPXEncodings.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace GPXEncodings {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The code point of one byte; -1 for a byte the encoding leaves undefined.
int codePointOf(UConverter* converter, unsigned char byte)
{
    // Each byte is converted as a text of its own, so no state or error from the previous byte
    // carries over.
    ucnv_resetToUnicode(converter);
    const char input[1] = {static_cast<char>(byte)};
    const char* source = input;
    UChar output[4];
    UChar* target = output;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, output + 4, &source, input + 1, nullptr, true, &status);
    // A byte giving no UTF-16 unit, or several, counts as undefined, since a table entry holds one
    // code point.
    if (U_FAILURE(status) || target - output != 1)
        return -1;
    return output[0];
}

} // namespace

Support fillTable(const char* name, int (&table)[256])
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name, &status));
    if (U_FAILURE(status) || !converter)
        return Support::Unknown;
    // For example, windows-1252 gives 1 and goes on, while Shift_JIS gives 2 and stops here.
    if (ucnv_getMaxCharSize(converter.get()) != 1)
        return Support::MultiByte;
    // Undefined bytes are errors rather than silently replaced.
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Filled aside, so that a refusal partway leaves the caller's table untouched.
    int map[256];
    for (int byte = 0; byte < 256; ++byte) {
        map[byte] = codePointOf(converter.get(), static_cast<unsigned char>(byte));
        // The markup must read the same as in ASCII.
        if (byte < 0x80 && map[byte] != byte)
            return Support::Unknown;
    }
    std::copy(std::begin(map), std::end(map), std::begin(table));
    return Support::SingleByte;
}

QString refusal(const QString& name, Support support)
{
    if (support == Support::MultiByte)
        return QStringLiteral("the encoding \"%1\" is not supported (only single-byte encodings, UTF-8 and UTF-16 are)")
            .arg(name);
    return QStringLiteral("unknown encoding \"%1\"").arg(name);
}

} // namespace GPXEncodings
