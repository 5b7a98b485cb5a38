#pragma once

#include "platform/photos/PHFetchResultChangeDetails.h"
#include "platform/photos/internal/ChangeTransaction.h"

#include <map>
#include <mutex>

namespace PhotosInternal {

class LibraryCore;

// One applied change: what it touched, and the details worked out so far.
class ChangeData {
public:
    ChangeData(std::shared_ptr<LibraryCore> core, TouchedSets touched, bool incremental)
        : core(std::move(core)), touched(std::move(touched)), incremental(incremental)
    {
    }

    std::shared_ptr<LibraryCore> core;
    TouchedSets touched;
    bool incremental = true;

    // Details worked out so far, by fetch result (the weak pointer tells a reused address from the same result).
    struct Cached {
        std::weak_ptr<FetchResultData> result;
        std::shared_ptr<const ChangeDetailsData> details; // null: the change did nothing to it
    };
    std::mutex mutex;
    std::map<const FetchResultData*, Cached> cache;
};

// Compares two lists of rows: the indexes removed, inserted and moved; `afterWasBefore` (optional) marks the
// rows of `after` that were in `before`.
void diffRows(const std::vector<qint64>& before, const std::vector<qint64>& after, ChangeDetailsData& details,
              std::vector<char>* afterWasBefore = nullptr);

} // namespace PhotosInternal
