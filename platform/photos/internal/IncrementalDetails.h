#pragma once

#include "platform/photos/PHFetchResultChangeDetails.h"

#include <memory>
#include <optional>

namespace PhotosInternal {

class ChangeData;

// What a change did to an asset result, worked out from the rows that the commits since the result was read
// touched, without running its whole query again: those rows are looked up again, and each one that is in the
// result now is placed among the untouched rows, which keep their order. nullopt when that cannot be done (the
// result's read is not tied to a commit count, the commits are too many or may have changed what the untouched
// rows are, a lookup failed); the caller then runs the query again. A null pointer when nothing changed.
std::optional<std::shared_ptr<const ChangeDetailsData>> incrementalDetails(const ChangeData& change,
                                                                           const std::shared_ptr<FetchResultData>& result);

} // namespace PhotosInternal
