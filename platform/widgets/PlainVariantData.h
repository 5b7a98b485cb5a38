#pragma once

#include <QByteArray>

// Data from outside (the clipboard, a drag) that claims to be a QVariantList as QDataStream writes one is read only
// when it holds plain values: text, numbers, truth values, bytes, and lists and maps of them, nested a few levels,
// with every count within what the data holds. QDataStream's own reader sets aside room for whatever count it is
// told and makes an object of any registered type, which outside data must not choose.
namespace PlainVariantData {

bool isPlainList(const QByteArray& data);

} // namespace PlainVariantData
