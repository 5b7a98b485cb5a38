/*
 * Turns the subset's located rows into one shared, immutable point cloud, and notes the first
 * valid coordinate.
 */
#include "library/LocatedPlaces.h"

LocatedPlaces LocatedPlaces::read(const PHAssetSubset& subset)
{
    LocatedPlaces places;
    const std::optional<PHAssetSubset::LocatedRows> rows = subset.locatedRows();
    places.failed = !rows;
    MapPointCloud::Inputs inputs;
    if (rows) {
        inputs.reserve(rows->size());
        for (const PHAssetSubset::LocatedRow& row : *rows) {
            const Coordinate at{row.latitude, row.longitude};
            // An invalid coordinate cannot become first, but its row still goes into the cloud's
            // inputs.
            if (!places.first && at.isValid())
                places.first = at;
            inputs.push_back({at, row.rowId});
        }
    }
    places.cloud = std::make_shared<const MapPointCloud>(inputs);
    return places;
}
