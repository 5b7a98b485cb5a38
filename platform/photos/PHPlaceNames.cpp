/*
 * Hands the location to PhotosInternal::reverseLocationFor and returns its answer unchanged.
 */
#include "platform/photos/PHPlaceNames.h"

#include "platform/photos/internal/PlaceNaming.h"

namespace PHPlaceNames {

PHReverseLocation forLocation(const PHLocation& location) { return PhotosInternal::reverseLocationFor(location); }

} // namespace PHPlaceNames
