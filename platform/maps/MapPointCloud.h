#pragma once

#include "platform/core/LargeArrayAllocator.h"
#include "platform/maps/MapGeometry.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Many places at once (every located photo of a large selection), drawn as pins without an object each. For every
// power-of-two cell size it keeps one place per cell, so that a frame at any scale looks at about as many places as
// the view has spots for pins, however many there are. Made on any thread (a million places in some tens of
// milliseconds); never changes afterwards, so any thread may read it.
class MapPointCloud {
public:
    struct Place {
        MapPoint point;
        qint64 id = 0; // the owner's (a photo's row)
    };

    // Places with invalid coordinates are left out.
    struct Input {
        Coordinate coordinate;
        qint64 id = 0;
    };
    using Inputs = std::vector<Input, LargeArrayAllocator<Input>>;
    explicit MapPointCloud(const Inputs& places);
    using Places = std::vector<Place, LargeArrayAllocator<Place>>;

    std::size_t size() const { return m_places.size(); }
    bool empty() const { return m_places.empty(); }
    // Every place, in an order that keeps neighbours together.
    const Places& places() const { return m_places; }
    MapRect boundingMapRect() const { return m_bounds; }
    // The bounds the short way round the world (see MapPolyline).
    MapRect shortestBoundingMapRect() const { return m_shortestBounds; }
    // The first place (in the order of places()) of each occupied cell of the coarsest power-of-two size at most
    // `cell` map points that was kept, or every place (below one map point, or where no level that fine keeps at most
    // half the places of the finer one); in the order of places().
    const Places& placesForCell(double cell) const;

    // The runs [begin, end) of `list` (one of the lists above) that hold every place of it inside `rect`, and some
    // near it, in the list's order; the rectangle may reach beyond the world's east or west edge, where the map
    // repeats. A frame looks at about the places it shows, not at every place of its scale.
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    static std::vector<Run> runsIn(const Places& list, const MapRect& rect);

private:
    static constexpr int kLevels = 29; // cells of 1 to 2^28 map points (the whole world)
    Places m_places;
    std::vector<Places> m_thinned;
    std::array<int, kLevels> m_levelList{}; // index into m_thinned, -1 for every place
    MapRect m_bounds = MapRect::null();
    MapRect m_shortestBounds = MapRect::null();
};

using MapPointCloudPtr = std::shared_ptr<const MapPointCloud>;
