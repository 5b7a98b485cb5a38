#include "platform/maps/MapPointCloud.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>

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

MapPointCloud::MapPointCloud(const Inputs& places)
{
    m_levelList.fill(-1);
    struct Keyed {
        std::uint64_t key;
        Place place;
        // Places of one cell in the order of their ids.
        bool operator<(const Keyed& other) const
        {
            return key < other.key || (key == other.key && place.id < other.place.id);
        }
    };
    struct Bounds {
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        double minShifted = INFINITY, maxShifted = -INFINITY; // with the western half moved a world to the east
    };
    // In parts on threads of their own (a million places' projections and sorting are most of the time a large
    // selection's pins take): each part projects and sorts its places, then the sorted parts are merged.
    constexpr std::size_t kPerPart = 64 * 1024;
    const std::size_t parts = std::clamp<std::size_t>(places.size() / kPerPart, 1,
                                                      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
    std::vector<std::vector<Keyed, LargeArrayAllocator<Keyed>>> sorted(parts);
    std::vector<Bounds> bounds(parts);
    const auto sortPart = [&](std::size_t part) {
        const std::size_t begin = places.size() * part / parts;
        const std::size_t end = places.size() * (part + 1) / parts;
        auto& keyed = sorted[part];
        Bounds& b = bounds[part];
        keyed.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            if (!places[i].coordinate.isValid())
                continue;
            const MapPoint p = MapGeometry::mapPointForCoordinate(places[i].coordinate);
            keyed.push_back({zOrder(p), {p, places[i].id}});
            b.minX = std::min(b.minX, p.x);
            b.maxX = std::max(b.maxX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxY = std::max(b.maxY, p.y);
            const double east = p.x < MapGeometry::kWorldSize / 2 ? p.x + MapGeometry::kWorldSize : p.x;
            b.minShifted = std::min(b.minShifted, east);
            b.maxShifted = std::max(b.maxShifted, east);
        }
        std::sort(keyed.begin(), keyed.end());
    };
    {
        std::vector<std::thread> threads;
        for (std::size_t part = 1; part < parts; ++part)
            threads.emplace_back(sortPart, part);
        sortPart(0);
        for (std::thread& thread : threads)
            thread.join();
    }
    std::size_t total = 0;
    Bounds all;
    for (std::size_t part = 0; part < parts; ++part) {
        total += sorted[part].size();
        const Bounds& b = bounds[part];
        all.minX = std::min(all.minX, b.minX);
        all.maxX = std::max(all.maxX, b.maxX);
        all.minY = std::min(all.minY, b.minY);
        all.maxY = std::max(all.maxY, b.maxY);
        all.minShifted = std::min(all.minShifted, b.minShifted);
        all.maxShifted = std::max(all.maxShifted, b.maxShifted);
    }
    if (total == 0)
        return;
    m_bounds = {{all.minX, all.minY}, {all.maxX - all.minX, all.maxY - all.minY}};
    const MapRect shifted{{all.minShifted, all.minY}, {all.maxShifted - all.minShifted, all.maxY - all.minY}};
    m_shortestBounds = shifted.size.width < m_bounds.size.width ? shifted : m_bounds;

    // Level L keeps the first place of each cell of 2^L map points. In Z-order a place is the first of its cell at
    // every level below the one where it first shares a cell with the place before it (`merges`): the merge of the
    // sorted places finds how many places each level keeps, and only the levels kept (at most half the places of the
    // next finer one) are made, each from the one before.
    m_places.reserve(total);
    std::vector<std::uint8_t, LargeArrayAllocator<std::uint8_t>> merges;
    merges.reserve(total);
    std::array<std::size_t, kLevels + 1> histogram{};
    // The parts' heads, smallest first: a few parts, so a linear look beats a heap.
    std::vector<const Keyed*> head(parts), end(parts);
    for (std::size_t part = 0; part < parts; ++part) {
        head[part] = sorted[part].data();
        end[part] = head[part] + sorted[part].size();
    }
    std::uint64_t previous = 0;
    for (std::size_t n = 0; n < total; ++n) {
        std::size_t best = parts;
        for (std::size_t part = 0; part < parts; ++part)
            if (head[part] != end[part] && (best == parts || *head[part] < *head[best]))
                best = part;
        const Keyed& next = *head[best]++;
        m_places.push_back(next.place);
        int merge = kLevels;
        if (n > 0) {
            const std::uint64_t differ = next.key ^ previous;
            merge = differ ? std::min(kLevels, (63 - std::countl_zero(differ)) / 2 + 1) : 0;
            ++histogram[std::size_t(merge)];
        }
        merges.push_back(std::uint8_t(merge));
        previous = next.key;
    }
    sorted.clear();
    // Kept at level L: the first place, and those whose merge level is above L.
    std::size_t above = 0;
    std::array<std::size_t, kLevels> keptCount{};
    for (int level = kLevels - 1; level >= 0; --level) {
        above += histogram[std::size_t(level + 1)];
        keptCount[std::size_t(level)] = 1 + above;
    }
    auto sourceMerges = std::move(merges);
    const Places* source = &m_places;
    int sourceIndex = -1;
    m_thinned.reserve(kLevels); // `source` points into it
    for (int level = 0; level < kLevels; ++level) {
        if (keptCount[std::size_t(level)] * 2 <= source->size()) {
            Places kept;
            decltype(sourceMerges) keptMerges;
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

const MapPointCloud::Places& MapPointCloud::placesForCell(double cell) const
{
    if (!(cell >= 1))
        return m_places;
    const int level = std::min(kLevels - 1, int(std::floor(std::log2(cell))));
    const int list = m_levelList[std::size_t(level)];
    return list < 0 ? m_places : m_thinned[std::size_t(list)];
}

std::vector<MapPointCloud::Run> MapPointCloud::runsIn(const Places& list, const MapRect& rect)
{
    const double world = MapGeometry::kWorldSize;
    // Nearly the whole world across: every place (a view that wide shows a place on the copy nearest its centre).
    if (list.empty() || !(rect.size.width < world / 2) || !(rect.size.height < world / 2))
        return {{0, list.size()}};
    const double top = std::max(0.0, rect.minY());
    const double bottom = std::min(world - 1, rect.maxY());
    if (top > bottom)
        return {};
    // The columns of the world the rectangle covers, one or two where it crosses an edge.
    std::vector<std::pair<double, double>> columns;
    const double west = rect.minX() - std::floor(rect.minX() / world) * world;
    const double east = west + rect.size.width;
    if (east < world) {
        columns.push_back({west, east});
    } else {
        columns.push_back({west, world - 1});
        columns.push_back({0, east - world});
    }
    // Aligned square cells of a power-of-two side hold places of one run each (their keys are consecutive): cells
    // about a quarter of the rectangle's shorter side cover it with little more than it.
    // Where the world's edge cuts the rectangle thin, fewer larger cells.
    double side = 1;
    const auto cells = [&] {
        double count = 0;
        for (const auto& [left, right] : columns)
            count += (std::floor(right / side) - std::floor(left / side) + 1) * (std::floor(bottom / side) - std::floor(top / side) + 1);
        return count;
    };
    while (side < world && (side < std::min(rect.size.width, bottom - top) / 4 || cells() > 256))
        side *= 2;
    const auto keyBefore = [](const Place& place, std::uint64_t key) { return zOrder(place.point) < key; };
    std::vector<Run> runs;
    for (const auto& [left, right] : columns) {
        const std::uint64_t firstColumn = std::uint64_t(left / side), lastColumn = std::uint64_t(right / side);
        const std::uint64_t firstRow = std::uint64_t(top / side), lastRow = std::uint64_t(bottom / side);
        for (std::uint64_t row = firstRow; row <= lastRow; ++row)
            for (std::uint64_t column = firstColumn; column <= lastColumn; ++column) {
                const std::uint64_t first = zOrder({double(column) * side, double(row) * side});
                const std::uint64_t end = first + std::uint64_t(side) * std::uint64_t(side);
                const auto begin = std::lower_bound(list.begin(), list.end(), first, keyBefore);
                const auto stop = std::lower_bound(begin, list.end(), end, keyBefore);
                if (begin != stop)
                    runs.push_back({std::size_t(begin - list.begin()), std::size_t(stop - list.begin())});
            }
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.begin < b.begin; });
    std::vector<Run> merged;
    for (const Run& run : runs) {
        if (!merged.empty() && run.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, run.end);
        else
            merged.push_back(run);
    }
    return merged;
}
