/*
 * Computes a list's new row order after rows are moved or inserted, when the reference list the
 * indexes refer to may differ from the actual one. moveRows and insertRows build the wanted order
 * on the reference and strip the affected rows from the actual list; arrangeLike then puts them
 * back beside their wanted neighbours. All of it works on copies, so the caller's lists stay as
 * they were.
 */
#include "platform/photos/internal/Ordering.h"

#include <algorithm>

namespace PhotosInternal {

std::vector<qint64> arrangeLike(std::vector<qint64> rest, const std::vector<qint64>& target,
                                const std::unordered_set<qint64>& placed)
{
    for (size_t i = 0; i < target.size(); ++i) {
        const qint64 row = target[i];
        if (!placed.count(row))
            continue;
        // Rows sharing a next neighbour go in before it one by one, which keeps their order: rest
        // 1 2 3 with target 1 9 8 2 3 becomes 1 9 2 3, then 1 9 8 2 3.
        auto next = std::find_if(target.begin() + long(i) + 1, target.end(), [&](qint64 r) { return !placed.count(r); });
        if (next != target.end()) {
            auto anchor = std::find(rest.begin(), rest.end(), *next);
            if (anchor != rest.end()) {
                rest.insert(anchor, row);
                continue;
            }
        }
        // The previous row may be a placed one too; this forward pass has already inserted it, so
        // a run at the end chains on.
        if (i > 0) {
            auto previous = std::find(rest.begin(), rest.end(), target[i - 1]);
            if (previous != rest.end()) {
                rest.insert(previous + 1, row);
                continue;
            }
        }
        rest.push_back(row);
    }
    return rest;
}

std::vector<qint64> moveRows(const std::vector<qint64>& actual, const std::vector<qint64>& reference,
                             const std::vector<int>& indexes, int toIndex)
{
    std::vector<int> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::unordered_set<qint64> moved;
    std::vector<qint64> movedInOrder;
    for (int index : sorted) {
        if (index < 0 || size_t(index) >= reference.size())
            continue; // out of range: nothing to move there
        if (moved.insert(reference[size_t(index)]).second)
            movedInOrder.push_back(reference[size_t(index)]);
    }
    std::vector<qint64> target;
    for (qint64 row : reference)
        if (!moved.count(row))
            target.push_back(row);
    // toIndex counts what is left after the removal: indexes 0 and 1 of 1 2 3 4 moved to 1 give 3
    // 1 2 4.
    const size_t at = size_t(std::clamp<long>(toIndex, 0, long(target.size())));
    target.insert(target.begin() + long(at), movedInOrder.begin(), movedInOrder.end());
    std::vector<qint64> rest;
    for (qint64 row : actual)
        if (!moved.count(row))
            rest.push_back(row);
    // Rows of the reference that are not in the actual list (gone meanwhile) are not put back.
    std::unordered_set<qint64> present(actual.begin(), actual.end());
    std::unordered_set<qint64> placed;
    for (qint64 row : movedInOrder)
        if (present.count(row))
            placed.insert(row);
    // A vanished row kept here could be chosen as the next neighbour, and the search for it in the
    // actual rows would fail.
    std::vector<qint64> presentTarget;
    for (qint64 row : target)
        if (present.count(row))
            presentTarget.push_back(row);
    return arrangeLike(rest, presentTarget, placed);
}

std::vector<qint64> insertRows(const std::vector<qint64>& actual, const std::vector<qint64>& reference,
                               const std::vector<qint64>& rows, const std::vector<int>& indexes)
{
    std::unordered_set<qint64> placed(rows.begin(), rows.end());
    std::vector<qint64> target;
    for (qint64 row : reference)
        if (!placed.count(row))
            target.push_back(row);
    std::vector<std::pair<int, qint64>> order;
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(i < indexes.size() ? indexes[i] : int(target.size() + i), rows[i]);
    // Ascending order keeps earlier insertions in place: 8 at 1 and 9 at 3 turn 1 2 3 into 1 8 2 9
    // 3.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::unordered_set<qint64> inserted;
    for (const auto& [index, row] : order) {
        // A row given twice keeps its lowest index.
        if (!inserted.insert(row).second)
            continue;
        const size_t at = size_t(std::clamp<long>(index, 0, long(target.size())));
        target.insert(target.begin() + long(at), row);
    }
    std::vector<qint64> rest;
    for (qint64 row : actual)
        if (!placed.count(row))
            rest.push_back(row);
    return arrangeLike(rest, target, placed);
}

} // namespace PhotosInternal
