#include "library/AssetCollectionIndexMapping.h"

#include <algorithm>

IndexSet indexesAfterChange(const IndexSet& before, const std::vector<int>& removed, const std::vector<int>& inserted,
                            const std::vector<std::pair<int, int>>& moves)
{
    // Photos that only changed keep their places.
    if (removed.empty() && inserted.empty() && moves.empty())
        return before;
    std::vector<int> removedSorted = removed;
    std::sort(removedSorted.begin(), removedSorted.end());
    std::vector<std::pair<int, int>> bySource = moves;
    std::sort(bySource.begin(), bySource.end());
    std::vector<int> sources;
    sources.reserve(bySource.size());
    std::vector<int> occupied = inserted; // places after the change taken by inserted and moved objects
    occupied.reserve(inserted.size() + moves.size());
    for (const auto& [from, to] : bySource) {
        sources.push_back(from);
        occupied.push_back(to);
    }
    std::sort(occupied.begin(), occupied.end());

    auto countBelow = [](const std::vector<int>& sorted, int value) {
        return int(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
    };
    // Free places in [0, x).
    auto freeBefore = [&](int x) { return x - countBelow(occupied, x); };

    IndexSet after;
    for (int index : before) {
        if (std::binary_search(removedSorted.begin(), removedSorted.end(), index))
            continue;
        const auto move = std::lower_bound(bySource.begin(), bySource.end(), std::make_pair(index, -1));
        if (move != bySource.end() && move->first == index) {
            after.add(move->second);
            continue;
        }
        // The rank among the objects that stayed, and the free place with that many free places before it.
        const int rank = index - countBelow(removedSorted, index) - countBelow(sources, index);
        int low = rank;
        int high = rank + int(occupied.size());
        while (low < high) { // the first x with more than `rank` free places up to and including it
            const int middle = low + (high - low) / 2;
            if (freeBefore(middle + 1) > rank)
                high = middle;
            else
                low = middle + 1;
        }
        after.add(low);
    }
    return after;
}
