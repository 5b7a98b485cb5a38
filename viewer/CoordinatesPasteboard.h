#pragma once

#include <memory>
#include <optional>

class QMimeData;

// A copied location on the clipboard: the coordinate as a property list {"latitude", "longitude"} under its own
// type, and its text as plain text.
namespace CoordinatesPasteboard {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

std::unique_ptr<QMimeData> mimeData(const Coordinate& coordinate);
// The coordinate of data holding the property list: a dictionary whose values are all numbers, with both keys,
// inside the valid ranges; none for anything else.
std::optional<Coordinate> coordinate(const QMimeData* data);

} // namespace CoordinatesPasteboard
