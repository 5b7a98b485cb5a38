#pragma once

#include "library/IndexSet.h"

#include "platform/photos/PHFetchResultChangeDetails.h"

// Where positions of a list go through an incremental change: each position of the list before the change becomes
// the position of the same object after it; positions of removed objects are dropped. Works from the change's
// index lists alone (no object is read): objects that neither left nor moved keep their relative order and fill,
// in that order, the places that inserted and moved objects leave free.
IndexSet indexesAfterChange(const IndexSet& before, const std::vector<int>& removed, const std::vector<int>& inserted,
                            const std::vector<std::pair<int, int>>& moves);

template <class T> IndexSet indexesAfterChange(const IndexSet& before, const PHFetchResultChangeDetails<T>& details)
{
    return indexesAfterChange(before, details.removedIndexes(), details.insertedIndexes(), details.moves());
}
