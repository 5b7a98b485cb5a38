#pragma once

#include "platform/photos/PHAssetProperties.h"
#include "platform/photos/PHLocation.h"

// What the library calls a location: the place names and the address it keeps for a photo there, from the bundled
// place data. A location set through a change request is named this way at once, and so is a photo the library tool
// imports with a location, so the two never differ.
namespace PHPlaceNames {

PHReverseLocation forLocation(const PHLocation& location);

} // namespace PHPlaceNames
