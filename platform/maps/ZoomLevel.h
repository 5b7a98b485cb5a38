#pragma once

#include "platform/maps/MapGeometry.h"

// The zoom level of a map: one step per doubling of scale, 0 for a map 128 points wide per 360 degrees of
// longitude. Worked out from the region that the view's bottom edge covers, so a rotated map reads the same.
namespace ZoomLevel {

// The map's rotation from the bottom edge's region (centre latitude, latitude and longitude spans).
double rotationAngle(const CoordinateRegion& bottomEdge);
// The degrees of longitude across the view, corrected for rotation.
double longitudeExtent(const CoordinateRegion& bottomEdge);
double zoomLevel(double frameWidth, const CoordinateRegion& bottomEdge);
// What the camera's distance is multiplied by to show the given zoom level.
double distanceFactor(double frameWidth, const CoordinateRegion& bottomEdge, double zoom);

} // namespace ZoomLevel
