#pragma once

#include <QString>

// Single-byte encodings beyond the four the XML reader knows itself (UTF-8, UTF-16, ISO-8859-1, US-ASCII), as GPS
// programs write them ("windows-1252", "ISO-8859-15", "windows-1250"...), from the byte tables of the Unicode
// library. Multi-byte encodings other than the reader's own are not supported.
namespace GPXEncodings {

enum class Support { SingleByte, MultiByte, Unknown };

// Fills the reader's byte table for `name` (the code point of each byte, -1 for a byte the encoding leaves
// undefined) when it is a single-byte encoding whose ASCII bytes mean ASCII; says why not otherwise (the table is
// then left alone).
Support fillTable(const char* name, int (&table)[256]);

// The line that tells the user why a file in this encoding was refused.
QString refusal(const QString& name, Support support);

} // namespace GPXEncodings
