/*
 * Turns a fetch result, or chosen ranges of it, into a list of row ids without making photo
 * objects. A null result, or one of another kind than assets, leaves both members null, which
 * reads as an empty list.
 */
#include "platform/photos/PHOrderedAssets.h"

#include "platform/photos/internal/FetchResultData.h"

#include <algorithm>

PHOrderedAssets::PHOrderedAssets(const PHFetchResult<PHAsset>& result)
{
    if (result.isNull() || result.data()->entity() != PHObjectKind::Asset)
        return;
    m_core = result.data()->core();
    m_rows = result.data()->sharedIds();
}

PHOrderedAssets::PHOrderedAssets(const PHFetchResult<PHAsset>& result, const std::vector<std::pair<int, int>>& ranges)
{
    if (result.isNull() || result.data()->entity() != PHObjectKind::Asset)
        return;
    m_core = result.data()->core();
    const std::vector<qint64>& ids = result.data()->ids();
    const int size = int(ids.size());
    // One range covering everything needs no copy, so the row list is shared.
    if (ranges.size() == 1 && ranges.front().first <= 0 && ranges.front().second >= size) {
        m_rows = result.data()->sharedIds();
        return;
    }
    auto rows = std::make_shared<std::vector<qint64>>();
    for (const auto& [begin, end] : ranges) {
        // With 10 rows, (-2, 3) is cut to 0..3 and (8, 15) to 8..10, while (12, 14) becomes 12..10
        // and is skipped.
        const int from = std::max(begin, 0);
        const int to = std::min(end, size);
        if (from < to)
            rows->insert(rows->end(), ids.begin() + from, ids.begin() + to);
    }
    m_rows = std::move(rows);
}

const std::vector<qint64>& PHOrderedAssets::rows() const
{
    static const std::vector<qint64> none;
    return m_rows ? *m_rows : none;
}
