#pragma once

#include "library/IndexSet.h"

#include <optional>

// Where the compare view's pick and candidate sit in a collection of `count` photos, and how the candidate steps:
// it never wraps and never lands on the pick from elsewhere.
namespace CompareStepping {

struct Sides {
    std::optional<int> pick;
    std::optional<int> candidate;
};

// The sides for a newly given collection: the pick is the first selected photo (the second photo, or the only one,
// when nothing is selected); the candidate the first photo, or, when the pick is the first, the first other
// selected photo, else the second.
Sides initialSides(const std::optional<IndexSet>& selection, int count);

// The candidate index to write after stepping back or forward; none when the candidate stays where it is.
std::optional<int> previousCandidate(std::optional<int> candidate, std::optional<int> pick, int count);
std::optional<int> nextCandidate(std::optional<int> candidate, std::optional<int> pick, int count);

} // namespace CompareStepping
