#pragma once

#include <QList>

#include <algorithm>
#include <set>

// The editor's drag reorder: the rows not dragged that stood above the drop row, then the dragged rows in the
// order they had, then the rest. Made as single moves in ascending order of the dragged rows, each taken from
// where it stands now and put at the running destination.
namespace ListMoves {

template <class T> void moveRows(QList<T>& list, const std::set<int>& rows, int dropRow)
{
    int destination = dropRow;
    int removedAbove = 0;
    for (int row : rows)
        if (row < dropRow)
            ++removedAbove;
    destination = dropRow - removedAbove;
    int offset = 0;
    for (int row : rows) {
        if (row < 0 || row >= list.size())
            continue;
        // Rows above the drop row shift up by one for each dragged row taken from above them before.
        const int current = row < dropRow ? row - offset : row;
        T item = list.takeAt(current);
        list.insert(std::min<int>(destination, int(list.size())), item);
        if (row < dropRow)
            ++offset;
        ++destination;
    }
}

} // namespace ListMoves
