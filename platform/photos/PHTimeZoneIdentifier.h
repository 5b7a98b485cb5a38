#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>

// How the library writes the zone of a photo's clock, so that every reader of it (the dates shown, the photo-time
// sheet and its time library) knows the zone: a name of the time-zone database where one stands for the zone
// ("Europe/Berlin"; "Etc/GMT-2" for a clock two hours ahead of UTC, "UTC"), else the fixed offset as "GMT+05:45".
// Libraries made before wrote every camera offset as "UTC+02:00"; that form is read too.
namespace PHTimeZoneIdentifier {

// The identifier of a clock this many seconds ahead of UTC (behind when negative).
QString forOffset(int secondsAheadOfUtc);

// The offset a fixed-offset identifier stands for, in any of the forms above ("UTC", "GMT", "Etc/UTC",
// "Etc/GMT+5", "GMT+05:45", "GMT+0545", "UTC+02:00"); none for a zone with rules of its own ("Europe/Berlin") or
// for anything else.
std::optional<int> fixedOffset(const QString& identifier);

// Qt's zone for an identifier in any of these forms (Qt has no name for some fixed offsets); invalid for an
// identifier no form knows.
QTimeZone qtTimeZone(const QString& identifier);

} // namespace PHTimeZoneIdentifier
