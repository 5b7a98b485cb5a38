#pragma once

#include <QByteArray>

namespace PlistSamples {

// A binary list holding one dictionary {key: true}; `keyObject` is the key's object as the format stores it.
inline QByteArray binaryDictionaryWithKey(const QByteArray& keyObject)
{
    QByteArray bytes("bplist00");
    bytes += QByteArray::fromHex("d10102");   // object 0: a dictionary of one entry, key object 1, value object 2
    const char keyOffset = char(bytes.size());
    bytes += keyObject;
    const char valueOffset = char(bytes.size());
    bytes += char(0x09);   // object 2: true
    const char tableOffset = char(bytes.size());
    bytes += char(8);
    bytes += keyOffset;
    bytes += valueOffset;
    // Trailer: offsets and references of one byte, three objects, the first one on top, then the table's offset.
    bytes += QByteArray::fromHex("000000000000" "01" "01" "0000000000000003" "0000000000000000");
    bytes += QByteArray(7, '\0') + tableOffset;
    return bytes;
}

// The key "a<U+0000>b" in UTF-16: the smallest input that made the property-list library abort reading the key.
inline QByteArray binaryDictionaryWithNulKey()
{
    return binaryDictionaryWithKey(QByteArray::fromHex("63" "0061" "0000" "0062"));
}

} // namespace PlistSamples
