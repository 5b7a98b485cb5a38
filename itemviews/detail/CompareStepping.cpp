/*
 * Computes photo indexes for the compare view from plain values and holds no state. initialSides()
 * places both sides; the two step functions form a target, hop over the pick, then pass it through
 * limited() and written().
 */
#include "itemviews/detail/CompareStepping.h"

#include <algorithm>

namespace CompareStepping {

namespace {

// The test on count comes first because std::clamp is undefined when its upper bound is below the
// lower.
int limited(int index, int count) { return count > 0 ? std::clamp(index, 0, count - 1) : 0; }

std::optional<int> written(std::optional<int> candidate, int result)
{
    if (!candidate || result != *candidate)
        return result;
    return std::nullopt;
}

} // namespace

Sides initialSides(const std::optional<IndexSet>& selection, int count)
{
    Sides sides;
    const bool anySelected = selection && !selection->isEmpty();
    if (anySelected)
        sides.pick = selection->first();
    else if (count > 1)
        sides.pick = 1;
    else if (count == 1)
        sides.pick = 0;
    if (count <= 0)
        return sides;
    if (sides.pick != 0) {
        sides.candidate = 0;
        return sides;
    }
    if (anySelected)
        for (const auto& [first, end] : selection->ranges())
            for (int index = first; index < end; ++index)
                if (index != 0) {
                    sides.candidate = index;
                    return sides;
                }
    // One photo gives 1 % 1 = 0, so both sides show it; five give 1.
    sides.candidate = 1 % count;
    return sides;
}

std::optional<int> previousCandidate(std::optional<int> candidate, std::optional<int> pick, int count)
{
    int target = candidate ? *candidate - 1 : 0;
    // With pick 0 and candidate 1 the target goes 0, -1, then back to 1, and written() returns
    // none.
    if (pick && target == *pick) {
        target -= 1;
        if (target < 0)
            target = candidate ? *candidate : 0;
    }
    return written(candidate, limited(target, count));
}

std::optional<int> nextCandidate(std::optional<int> candidate, std::optional<int> pick, int count)
{
    int target = candidate ? *candidate + 1 : (count <= 1 ? 0 : count - 1);
    if (pick && target == *pick) {
        if (target + 1 > count - 1)
            target = candidate ? *candidate : target;
        else
            target += 1;
    }
    return written(candidate, limited(target, count));
}

} // namespace CompareStepping
