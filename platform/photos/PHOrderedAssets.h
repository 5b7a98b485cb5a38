#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"

#include <memory>
#include <utility>
#include <vector>

namespace PhotosInternal {
class LibraryCore;
}

// Photos of one library in a given order, kept as their rows: what an album made from a large selection holds, in
// the order the photos were shown. No photo object is made; a whole fetch result shares its rows. Made on the main
// thread, read on any.
class PHOrderedAssets {
public:
    PHOrderedAssets() = default;
    // Every photo of `result`, in its order.
    explicit PHOrderedAssets(const PHFetchResult<PHAsset>& result);
    // The photos at `ranges` (sorted [begin, end) positions) of `result`, in its order; positions out of its range
    // are left out.
    PHOrderedAssets(const PHFetchResult<PHAsset>& result, const std::vector<std::pair<int, int>>& ranges);

    int count() const { return m_rows ? int(m_rows->size()) : 0; }
    bool isEmpty() const { return count() == 0; }
    // Internal: the library and the rows in order.
    const std::shared_ptr<PhotosInternal::LibraryCore>& core() const { return m_core; }
    const std::vector<qint64>& rows() const;

private:
    std::shared_ptr<PhotosInternal::LibraryCore> m_core;
    std::shared_ptr<const std::vector<qint64>> m_rows;
};
