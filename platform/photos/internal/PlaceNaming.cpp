/*
 * Turns a coordinate into place names and, where the shared place index reports a city, a postal
 * address.
 */
#include "platform/photos/internal/PlaceNaming.h"

#include "platform/maps/places/PlaceIndex.h"

namespace PhotosInternal {

PHReverseLocation reverseLocationFor(const PHLocation& location)
{
    PHReverseLocation place;
    place.isValid = true;
    const std::shared_ptr<const PlaceIndex> index = PlaceIndex::shared();
    const Coordinate at{location.latitude, location.longitude};
    // The result stays valid here, with an empty name list and no address assigned.
    if (!index || !at.isValid()) {
        place.placeNames = QStringList();
        return place;
    }
    const Placemark* city = nullptr;
    place.placeNames = index->placeNames(at, &city);
    // Details the city lacks become empty strings; without a city, no address is assigned.
    if (city) {
        PHPostalAddress address;
        address.city = city->name;
        address.state = city->administrativeArea.value_or(QString());
        address.country = city->country.value_or(QString());
        address.isoCountryCode = city->isoCountryCode.value_or(QString());
        place.postalAddress = address;
    }
    return place;
}

} // namespace PhotosInternal
