#pragma once

// Keys, texts and names of the geotagging subsystem, in one place.
namespace GeotaggingStrings {

// Track-point extension namespaces whose "atemp", "wtemp" and "depth" elements are read.
inline constexpr const char* trackPointExtensionV1 = "http://www.garmin.com/xmlschemas/TrackPointExtension/v1";
inline constexpr const char* trackPointExtensionV2 = "http://www.garmin.com/xmlschemas/TrackPointExtension/v2";

inline constexpr const char* lenientTimePattern = "MMM dd',' yyyy h:mm:ss a";
inline constexpr const char* lenientTimeLocale = "en_US_POSIX";

// Log lines.
inline constexpr const char* creatorLogPrefix = "creator: ";
inline constexpr const char* versionLogInfix = ": version: ";
inline constexpr const char* parseErrorLogPrefix = "Abort! A GPX parse error has occurred: ";

// Unnamed tracks are named after the file: "<file name without extension> #<n>"; the untimed part of a split
// track gets ".1".
inline constexpr const char* unnamedTrackInfix = " #";
inline constexpr const char* untimedTrackSuffix = ".1";

// Defaults.
inline constexpr const char* recentTimeZonesKey = "recentTimeZones";
inline constexpr int recentTimeZoneLimit = 5;

// Time-zone menus: (text, translator comment).
inline constexpr const char* timeZoneMenuContext = "TimeZoneMenus";
inline constexpr const char* abbreviationsMenuTitle = "Abbreviations";
inline constexpr const char* abbreviationsMenuComment = "Time zones by abbreviations";
inline constexpr const char* offsetsMenuTitle = "Offsets from GMT";
inline constexpr const char* offsetsMenuComment = "Time zones by offsets";
inline constexpr const char* namedZonesMenuTitle = "Named Time Zones";
inline constexpr const char* namedZonesMenuComment = "Time zones by names";

} // namespace GeotaggingStrings
