#pragma once

#include "platform/maps/MapPointCloud.h"
#include "platform/photos/PHAssetSubset.h"

#include <optional>

// Where every located photo of a large selection is, for the maps that pin them all: one query over a narrow index
// and the map's point cloud made from it. Any thread; a million located photos take some hundred milliseconds.
struct LocatedPlaces {
    MapPointCloudPtr cloud;               // one place per located photo, its id the photo's row
    std::optional<Coordinate> first;      // the located photo first in library order
    bool failed = false;                  // the library could not be read (the cloud is then empty)

    static LocatedPlaces read(const PHAssetSubset& subset);
};
