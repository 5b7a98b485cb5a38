#include "platform/maps/MapPointCloud.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The bits of a 28-bit cell number spread to every second bit.
std::uint64_t spread(std::uint64_t v)
{
    v &= 0xFFFFFFF;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFULL;
    v = (v | (v << 8)) & 0x00FF00FF00FF00FFULL;
    v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0FULL;
    v = (v | (v << 2)) & 0x3333333333333333ULL;
    v = (v | (v << 1)) & 0x5555555555555555ULL;
    return v;
}

// Z-order of the one-map-point cell holding the point: places in one cell of any power-of-two size are neighbours.
std::uint64_t zOrder(const MapPoint& p)
{
    const auto cell = [](double v) {
        return std::uint64_t(std::clamp(v, 0.0, MapGeometry::kWorldSize - 1));
    };
    return spread(cell(p.x)) | (spread(cell(p.y)) << 1);
}

} // namespace

MapPointCloud::MapPointCloud(const std::vector<Input>& places)
{
    m_levelList.fill(-1);
    struct Keyed {
        std::uint64_t key;
        Place place;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(places.size());
    for (const Input& input : places) {
        if (!input.coordinate.isValid())
            continue;
        const MapPoint p = MapGeometry::mapPointForCoordinate(input.coordinate);
        keyed.push_back({zOrder(p), {p, input.id}});
    }
    // A radix sort of the 56-bit keys, 14 bits a pass: a million places in a few milliseconds.
    {
        std::vector<Keyed> other(keyed.size());
        constexpr int kBits = 14;
        constexpr std::size_t kBuckets = std::size_t(1) << kBits;
        std::vector<std::size_t> count(kBuckets);
        for (int shift = 0; shift < 56; shift += kBits) {
            std::fill(count.begin(), count.end(), 0);
            for (const Keyed& k : keyed)
                ++count[(k.key >> shift) & (kBuckets - 1)];
            std::size_t sum = 0;
            for (std::size_t& c : count) {
                const std::size_t here = c;
                c = sum;
                sum += here;
            }
            for (const Keyed& k : keyed)
                other[count[(k.key >> shift) & (kBuckets - 1)]++] = k;
            keyed.swap(other);
        }
    }
    m_places.reserve(keyed.size());
    MapRect shifted = MapRect::null();
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY, minShifted = INFINITY,
           maxShifted = -INFINITY;
    for (const Keyed& k : keyed) {
        const MapPoint& p = k.place.point;
        m_places.push_back(k.place);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        const double east = p.x < MapGeometry::kWorldSize / 2 ? p.x + MapGeometry::kWorldSize : p.x;
        minShifted = std::min(minShifted, east);
        maxShifted = std::max(maxShifted, east);
    }
    if (m_places.empty())
        return;
    m_bounds = {{minX, minY}, {maxX - minX, maxY - minY}};
    shifted = {{minShifted, minY}, {maxShifted - minShifted, maxY - minY}};
    m_shortestBounds = shifted.size.width < m_bounds.size.width ? shifted : m_bounds;

    // Level L keeps the first place of each cell of 2^L map points. In Z-order a place is the first of its cell at
    // every level below the one where it first shares a cell with the place before it (`merges`): one pass finds how
    // many places each level keeps, and only the levels kept (at most half the places of the next finer one) are made,
    // each from the one before.
    std::vector<std::uint8_t> merges(keyed.size(), std::uint8_t(kLevels));
    std::array<std::size_t, kLevels + 1> histogram{};
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        const std::uint64_t differ = keyed[i].key ^ keyed[i - 1].key;
        int merge = 0;
        if (differ != 0) {
            int high = 63;
            while (!(differ >> high & 1))
                --high;
            merge = std::min(kLevels, high / 2 + 1);
        }
        merges[i] = std::uint8_t(merge);
        ++histogram[std::size_t(merge)];
    }
    // Kept at level L: the first place, and those whose merge level is above L.
    std::size_t above = 0;
    std::array<std::size_t, kLevels> keptCount{};
    for (int level = kLevels - 1; level >= 0; --level) {
        above += histogram[std::size_t(level + 1)];
        keptCount[std::size_t(level)] = 1 + above;
    }
    std::vector<std::uint8_t> sourceMerges = std::move(merges);
    const std::vector<Place>* source = &m_places;
    int sourceIndex = -1;
    m_thinned.reserve(kLevels); // `source` points into it
    for (int level = 0; level < kLevels; ++level) {
        if (keptCount[std::size_t(level)] * 2 <= source->size()) {
            std::vector<Place> kept;
            std::vector<std::uint8_t> keptMerges;
            kept.reserve(keptCount[std::size_t(level)]);
            keptMerges.reserve(keptCount[std::size_t(level)]);
            for (std::size_t i = 0; i < source->size(); ++i) {
                if (i > 0 && sourceMerges[i] <= level)
                    continue;
                kept.push_back((*source)[i]);
                keptMerges.push_back(sourceMerges[i]);
            }
            m_thinned.push_back(std::move(kept));
            sourceMerges = std::move(keptMerges);
            sourceIndex = int(m_thinned.size()) - 1;
            source = &m_thinned.back();
        }
        m_levelList[std::size_t(level)] = sourceIndex;
    }
}

const std::vector<MapPointCloud::Place>& MapPointCloud::placesForCell(double cell) const
{
    if (!(cell >= 1))
        return m_places;
    const int level = std::min(kLevels - 1, int(std::floor(std::log2(cell))));
    const int list = m_levelList[std::size_t(level)];
    return list < 0 ? m_places : m_thinned[std::size_t(list)];
}
