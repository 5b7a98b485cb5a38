#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <optional>

// XML and binary property lists as Qt values:
//   dict -> QVariantMap, array -> QVariantList, string -> QString, integer -> qint64, real -> double,
//   boolean -> bool, date -> QDateTime in UTC (millisecond precision), data -> QByteArray.
// Writing also takes QVariantHash, QStringList, the other integer types, float and QDateTime in any zone.
// Limits of the underlying library: dates between 1933 and 2068 (binary dates in the last second of 2000 read back
// mirrored into 2001); XML dates keep whole seconds; integers are signed 64-bit (an XML integer outside that range
// is an error; a binary one wraps). A keyed-archive UID reads as {"CF$UID": n}.
namespace PropertyList {

enum class Format { Xml, Binary };

// The largest list read; larger input is refused before it is parsed.
constexpr qint64 kMostBytes = qint64(64) << 20;

// Either format, recognised by its content. A broken or truncated input gives nullopt and a message in *error.
std::optional<QVariant> fromData(const QByteArray& bytes, QString* error = nullptr);

// An empty result (and a message in *error) when the value holds something a property list cannot.
QByteArray toData(const QVariant& value, Format format = Format::Xml, QString* error = nullptr);

std::optional<QVariant> read(const QString& path, QString* error = nullptr);

// What a reader takes from an open file: at most one byte more than kMostBytes, so that fromData refuses more.
QByteArray readAtMost(QIODevice& device);

// Atomic: the file is either the old one or the complete new one. The folder must exist.
bool write(const QString& path, const QVariant& value, Format format = Format::Xml, QString* error = nullptr);

// The value as it reads back after a write (the types of the list above), or nullopt when it cannot be written in
// that format.
std::optional<QVariant> normalized(const QVariant& value, Format format = Format::Binary);

} // namespace PropertyList
