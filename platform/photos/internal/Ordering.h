#pragma once

#include <QtGlobal>

#include <unordered_set>
#include <vector>

namespace PhotosInternal {

// Puts `placed` rows into `rest` (a list that holds none of them) so that each stands next to the neighbours it
// has in `target`: before the next row of `target` that is not placed, else after the row before it, else at the
// end. `target` may name only some rows of `rest` (a fetch that leaves some collections out); rows it does not
// name keep their places.
std::vector<qint64> arrangeLike(std::vector<qint64> rest, const std::vector<qint64>& target,
                                const std::unordered_set<qint64>& placed);

// Remove-then-insert: the rows at `indexes` of `reference` are taken out and put back at `toIndex` of what is left
// (clamped to its size), keeping their order; `actual` is the whole list the move applies to.
std::vector<qint64> moveRows(const std::vector<qint64>& actual, const std::vector<qint64>& reference,
                             const std::vector<int>& indexes, int toIndex);

// The rows end up at `indexes` of the new reference list (indexes in ascending order, each clamped to the size at
// its turn). Rows already in the list are moved there.
std::vector<qint64> insertRows(const std::vector<qint64>& actual, const std::vector<qint64>& reference,
                               const std::vector<qint64>& rows, const std::vector<int>& indexes);

} // namespace PhotosInternal
