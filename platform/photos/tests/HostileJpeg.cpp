/*
 * Assembles JPEG byte streams by hand, segment by segment, so that the sizes in the headers need
 * not agree with the data behind them. claiming lays down the start marker, tables, frame header
 * and first scan header, then zero bytes; withScans extends such a file with further scans and an
 * end marker.
 */
#include "platform/photos/tests/HostileJpeg.h"

namespace HostileJpeg {

namespace {

QByteArray segment(int marker, const QByteArray& body)
{
    QByteArray out;
    // The length field counts its own two bytes but not the marker: a 3-byte body gives 5.
    const int length = int(body.size()) + 2;
    out.append(char(0xff)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xff));
    return out + body;
}

QByteArray tables()
{
    QByteArray quantisation(1, '\0');
    quantisation.append(QByteArray(64, '\1'));
    // Huffman tables 0 for DC and AC, each a single one-bit code for the symbol 0.
    QByteArray huffman;
    for (const char tableClass : {'\x00', '\x10'}) {
        huffman.append(tableClass).append('\1').append(QByteArray(15, '\0')).append('\0');
    }
    return segment(0xdb, quantisation) + segment(0xc4, huffman);
}

QByteArray scanHeader(int components, bool progressive)
{
    QByteArray body(1, char(components));
    for (int c = 0; c < components; ++c)
        body.append(char(c + 1)).append('\0');
    // Spectral range: the progressive DC scan covers coefficient 0 alone, a baseline scan 0 to 63.
    body.append('\0').append(char(progressive ? 0 : 63)).append('\0');
    return segment(0xda, body);
}

} // namespace

QByteArray claiming(const Frame& frame, int dataBytes)
{
    QByteArray header;
    header.append('\x08');
    header.append(char(frame.height >> 8)).append(char(frame.height & 0xff));
    header.append(char(frame.width >> 8)).append(char(frame.width & 0xff));
    header.append(char(frame.components));
    for (int c = 0; c < frame.components; ++c)
        header.append(char(c + 1)).append('\x11').append('\0');
    return QByteArray("\xff\xd8", 2) + tables() + segment(frame.progressive ? 0xc2 : 0xc0, header)
           + scanHeader(frame.components, frame.progressive) + QByteArray(dataBytes, '\0');
}

QByteArray withScans(int scans)
{
    QByteArray file = claiming({true, 8, 8, 1}, 1);
    // Starts at 1 because claiming already wrote the first scan. One zero byte is enough per scan,
    // as the single block's DC code is one 0 bit.
    for (int i = 1; i < scans; ++i)
        file += scanHeader(1, true) + QByteArray(1, '\0');
    return file + QByteArray("\xff\xd9", 2);
}

} // namespace HostileJpeg
