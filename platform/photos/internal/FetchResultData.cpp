#include "platform/photos/internal/FetchResultData.h"

#include "platform/photos/PHFetchResult.h"
#include "platform/photos/internal/LibraryCore.h"

#include <algorithm>

namespace PhotosInternal {

FetchResultData::FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query,
                                 PHObjectKind entity, std::vector<qint64> ids)
    : m_core(std::move(core)), m_query(std::move(query)), m_entity(entity), m_ids(std::move(ids))
{
    m_ids.shrink_to_fit();
}

FetchResultData::FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query,
                                 PHObjectKind entity, std::vector<std::shared_ptr<const PHObject>> objects)
    : m_core(std::move(core)), m_query(std::move(query)), m_entity(entity)
{
    m_ids.reserve(objects.size());
    for (const auto& object : objects)
        m_ids.push_back(object ? object->rowId() : 0);
    m_batches.resize((objects.size() + kBatch - 1) / kBatch);
    for (size_t i = 0; i < objects.size(); ++i) {
        auto& batch = m_batches[i / kBatch];
        if (!batch)
            batch = std::make_unique<Batch>();
        (*batch)[i % kBatch] = objects[i];
    }
}

void FetchResultData::loadBatch(int batchIndex) const
{
    // Called with m_mutex held.
    if (size_t(batchIndex) >= m_batches.size())
        m_batches.resize(size_t(batchIndex) + 1);
    auto batch = std::make_unique<Batch>();
    const size_t first = size_t(batchIndex) * kBatch;
    const size_t n = std::min<size_t>(kBatch, m_ids.size() - first);
    if (m_core) {
        if (auto db = m_core->connection()) {
            auto objects = m_core->loadObjects(*db, m_entity, m_ids.data() + first, n);
            for (size_t i = 0; i < n; ++i)
                (*batch)[i] = std::move(objects[i]);
        }
    }
    m_batches[size_t(batchIndex)] = std::move(batch);
}

std::shared_ptr<const PHObject> FetchResultData::objectAt(int index) const
{
    if (index < 0 || size_t(index) >= m_ids.size())
        return nullptr;
    const int batchIndex = index / kBatch;
    std::lock_guard lock(m_mutex);
    if (size_t(batchIndex) >= m_batches.size() || !m_batches[size_t(batchIndex)])
        loadBatch(batchIndex);
    return (*m_batches[size_t(batchIndex)])[size_t(index % kBatch)];
}

std::shared_ptr<const PHObject> FetchResultData::loadedObjectAt(int index) const
{
    if (index < 0 || size_t(index) >= m_ids.size())
        return nullptr;
    const size_t batchIndex = size_t(index / kBatch);
    std::lock_guard lock(m_mutex);
    if (batchIndex >= m_batches.size() || !m_batches[batchIndex])
        return nullptr;
    return (*m_batches[batchIndex])[size_t(index % kBatch)];
}

int FetchResultData::indexOf(const PHObject& object) const
{
    if (m_ids.empty())
        return PHNotFound;
    const bool sameKind = m_entity == object.objectKind()
        || ((m_entity == PHObjectKind::AssetCollection || m_entity == PHObjectKind::CollectionList)
            && (object.objectKind() == PHObjectKind::AssetCollection
                || object.objectKind() == PHObjectKind::CollectionList));
    if (!sameKind)
        return PHNotFound;
    if (object.rowId() == 0 || object.libraryCore() != m_core) {
        // A detached object, or one from another opening: compare by identifier.
        const int n = count();
        for (int i = 0; i < n; ++i) {
            auto candidate = objectAt(i);
            if (candidate && candidate->isEqual(object))
                return i;
        }
        return PHNotFound;
    }
    std::lock_guard lock(m_mutex);
    if (m_positions.empty()) {
        m_positions.reserve(m_ids.size());
        for (size_t i = 0; i < m_ids.size(); ++i)
            m_positions.emplace_back(m_ids[i], int(i));
        std::sort(m_positions.begin(), m_positions.end());
    }
    auto found = std::lower_bound(m_positions.begin(), m_positions.end(), std::make_pair(object.rowId(), -1));
    if (found == m_positions.end() || found->first != object.rowId())
        return PHNotFound;
    return found->second;
}

void FetchResultData::derivePositions(const FetchResultData& before, const std::vector<int>& afterIndexOf)
{
    std::vector<std::pair<qint64, int>> positions;
    {
        std::lock_guard lock(before.m_mutex);
        if (before.m_positions.empty())
            return;
        positions.reserve(m_ids.size());
        for (const auto& [row, index] : before.m_positions)
            if (const int after = afterIndexOf[size_t(index)]; after >= 0)
                positions.emplace_back(row, after);
    }
    std::vector<char> placed(m_ids.size(), 0);
    for (const auto& [row, index] : positions)
        placed[size_t(index)] = 1;
    const auto kept = positions.size();
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (!placed[i])
            positions.emplace_back(m_ids[i], int(i));
    std::sort(positions.begin() + std::ptrdiff_t(kept), positions.end());
    std::inplace_merge(positions.begin(), positions.begin() + std::ptrdiff_t(kept), positions.end());
    std::lock_guard lock(m_mutex);
    m_positions = std::move(positions);
}

int fetchResultCount(const FetchResultData* data) { return data ? data->count() : 0; }

std::shared_ptr<const PHObject> fetchResultObjectAt(const FetchResultData* data, int index)
{
    return data ? data->objectAt(index) : nullptr;
}

const PHError* fetchResultFailure(const FetchResultData* data)
{
    return data && !data->failure().isNull() ? &data->failure() : nullptr;
}

int fetchResultIndexOf(const FetchResultData* data, const PHObject& object)
{
    return data ? data->indexOf(object) : PHNotFound;
}

} // namespace PhotosInternal
