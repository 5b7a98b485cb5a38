#pragma once

#include <QList>

#include <algorithm>
#include <set>
#include <vector>

// The editors' drag reorder: the rows not dragged that stood above the drop row, then the dragged rows in the
// order they had, then the rest. Made as single moves in ascending order of the dragged rows: each dragged item
// (the one at that row when the drag began) is taken from where it stands now and put at a running destination that
// starts at the drop row, one lower when the item stood above it, one further after each move.
namespace ListMoves {

template <class T> void moveRows(QList<T>& list, const std::set<int>& rows, int dropRow)
{
    const int count = int(list.size());
    // Positions of the items as they were when the drag began, moved instead of the items themselves, so that each
    // dragged item is found again wherever the earlier moves put it.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    int destination = std::clamp(dropRow, 0, count);
    for (int row : rows) {
        if (row < 0 || row >= count)
            continue;
        const auto found = std::find(order.begin(), order.end(), row);
        const int current = int(found - order.begin());
        if (current < destination)
            --destination;
        order.erase(found);
        order.insert(order.begin() + destination, row);
        ++destination;
    }
    QList<T> moved;
    moved.reserve(count);
    for (int original : order)
        moved.append(list.at(original));
    list = std::move(moved);
}

} // namespace ListMoves
