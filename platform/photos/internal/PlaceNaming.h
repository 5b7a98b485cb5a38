#pragma once

#include "platform/photos/PHAssetProperties.h"
#include "platform/photos/PHLocation.h"

namespace PhotosInternal {

// What a location is called, worked out as soon as the location is written (the library's reverse geocoding):
// the nearest bundled place and its country, or only the country or ocean farther out, or no names far from
// everything. Always current, so nothing waits for names that will never come.
PHReverseLocation reverseLocationFor(const PHLocation& location);

// The stored forms of the address and the names (the columns revgeo_address and revgeo_place_names).
QString reverseAddressJson(const std::optional<PHPostalAddress>& address);
QString reverseNamesJson(const std::optional<QStringList>& names);
// And read back: whatever a column holds, an address (empty fields for what is missing or not text) and names.
std::optional<PHPostalAddress> reverseAddressFromJson(const std::optional<QString>& text);
std::optional<QStringList> reverseNamesFromJson(const std::optional<QString>& text);

} // namespace PhotosInternal
