/*
 * Backs a fetch result with a fixed list of row ids and makes the objects behind them on demand.
 * Reads by position go through isMade to loadPositions, which asks LibraryCore for objects and
 * stores them in batches of kBatch slots. Lookups by object go the other way, through a
 * row-to-position index built on first use or carried over from an earlier result. The id list is
 * set in the constructors and not replaced, so it is read without a lock, while the batches and
 * the index are guarded by m_mutex. The free functions at the end accept a null result and treat
 * it as an empty one.
 */
#include "platform/photos/internal/FetchResultData.h"

#include "platform/photos/PHFetchResult.h"
#include "platform/photos/internal/LibraryCore.h"

#include <algorithm>

namespace PhotosInternal {

FetchResultData::FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query,
                                 PHObjectKind entity, std::vector<qint64> ids)
    : m_core(std::move(core)), m_query(std::move(query)), m_entity(entity)
{
    // Done before the move, because the shared list is const from then on and may outlive this
    // result in others that share it.
    ids.shrink_to_fit();
    m_ids = std::make_shared<const std::vector<qint64>>(std::move(ids));
}

// A null list is replaced by an empty one, which keeps m_ids safe to dereference everywhere else.
FetchResultData::FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query,
                                 PHObjectKind entity, std::shared_ptr<const std::vector<qint64>> ids)
    : m_core(std::move(core)), m_query(std::move(query)), m_entity(entity),
      m_ids(ids ? std::move(ids) : std::make_shared<const std::vector<qint64>>())
{
}

FetchResultData::FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query,
                                 PHObjectKind entity, std::vector<std::shared_ptr<const PHObject>> objects)
    : m_core(std::move(core)), m_query(std::move(query)), m_entity(entity)
{
    std::vector<qint64> ids;
    ids.reserve(objects.size());
    // A null object gets row id 0, which the lookups treat as having no row.
    for (const auto& object : objects)
        ids.push_back(object ? object->rowId() : 0);
    m_ids = std::make_shared<const std::vector<qint64>>(std::move(ids));
    // Rounds up so that a partly filled last batch gets its own entry: 600 objects give (600 +
    // 255) / 256 = 3 batches.
    m_batches.resize((objects.size() + kBatch - 1) / kBatch);
    for (size_t i = 0; i < objects.size(); ++i) {
        Batch& batch = batchAt(i / kBatch);
        batch.objects[i % kBatch] = objects[i];
        // Marks even null slots as made, so isMade holds for every position and no read is tried
        // for them.
        batch.complete = true;
    }
}

// Batches are held by pointer, so a reference returned here stays valid when a later call grows
// the vector. loadBatch relies on that, as it keeps its reference across loadPositions.
FetchResultData::Batch& FetchResultData::batchAt(size_t batchIndex) const
{
    if (batchIndex >= m_batches.size())
        m_batches.resize(batchIndex + 1);
    auto& batch = m_batches[batchIndex];
    if (!batch)
        batch = std::make_unique<Batch>();
    return *batch;
}

void FetchResultData::loadBatch(int batchIndex) const
{
    Batch& batch = batchAt(size_t(batchIndex));
    const size_t first = size_t(batchIndex) * kBatch;
    // The last batch may be short: with 600 rows, batch 2 starts at 512 and covers 88 positions.
    const size_t n = std::min<size_t>(kBatch, m_ids->size() - first);
    std::vector<size_t> missing;
    missing.reserve(n);
    // Slots that objectsAt made earlier are skipped, so callers holding those objects keep seeing
    // the same instances.
    for (size_t i = 0; i < n; ++i)
        if (!batch.made[i])
            missing.push_back(first + i);
    loadPositions(missing);
    batch.complete = true;
}

void FetchResultData::loadPositions(const std::vector<size_t>& positions) const
{
    // Called with m_mutex held. Positions whose rows cannot be read stay null, and count as made. Read a few
    // batches' worth at a time, so that the read's own bookkeeping stays small.
    constexpr size_t chunk = 4 * kBatch;
    std::vector<qint64> ids;
    for (size_t first = 0; first < positions.size(); first += chunk) {
        const size_t n = std::min(chunk, positions.size() - first);
        ids.clear();
        for (size_t i = 0; i < n; ++i)
            ids.push_back((*m_ids)[positions[first + i]]);
        std::vector<std::shared_ptr<const PHObject>> objects;
        // Without a core or a connection the list stays empty, and the loop below marks the whole
        // chunk as made with null objects, so the read is not tried again.
        if (m_core)
            if (auto db = m_core->connection())
                objects = m_core->loadObjects(*db, m_entity, ids.data(), n);
        for (size_t i = 0; i < n; ++i) {
            Batch& batch = batchAt(positions[first + i] / kBatch);
            const size_t slot = positions[first + i] % kBatch;
            // Results are matched to ids by place, so the i-th object belongs to the i-th id of
            // this chunk.
            if (i < objects.size())
                batch.objects[slot] = std::move(objects[i]);
            batch.made.set(slot);
        }
    }
}

std::shared_ptr<const PHObject> FetchResultData::objectAt(int index) const
{
    if (index < 0 || size_t(index) >= m_ids->size())
        return nullptr;
    // Position 600 falls in batch 2, slot 88.
    const size_t batchIndex = size_t(index / kBatch);
    const size_t slot = size_t(index % kBatch);
    std::lock_guard lock(m_mutex);
    if (!isMade(size_t(index)))
        loadBatch(int(batchIndex));
    return m_batches[batchIndex]->objects[slot];
}

bool FetchResultData::isMade(size_t position) const
{
    const size_t batchIndex = position / kBatch;
    return batchIndex < m_batches.size() && m_batches[batchIndex]
        && (m_batches[batchIndex]->complete || m_batches[batchIndex]->made[position % kBatch]);
}

std::vector<std::shared_ptr<const PHObject>> FetchResultData::objectsAt(const std::vector<int>& indexes) const
{
    std::vector<std::shared_ptr<const PHObject>> objects(indexes.size());
    std::lock_guard lock(m_mutex);
    std::vector<size_t> missing;
    for (int index : indexes)
        if (index >= 0 && size_t(index) < m_ids->size() && !isMade(size_t(index)))
            missing.push_back(size_t(index));
    // Sorting and removing duplicates means a position asked for twice is read once, and the read
    // goes through the ids in result order.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    loadPositions(missing);
    for (size_t i = 0; i < indexes.size(); ++i) {
        const int index = indexes[i];
        // The batch is known to exist here, since each position in range was either made already
        // or has just been loaded.
        if (index >= 0 && size_t(index) < m_ids->size())
            objects[i] = m_batches[size_t(index / kBatch)]->objects[size_t(index % kBatch)];
    }
    return objects;
}

std::shared_ptr<const PHObject> FetchResultData::loadedObjectAt(int index) const
{
    if (index < 0 || size_t(index) >= m_ids->size())
        return nullptr;
    const size_t batchIndex = size_t(index / kBatch);
    const size_t slot = size_t(index % kBatch);
    std::lock_guard lock(m_mutex);
    if (batchIndex >= m_batches.size() || !m_batches[batchIndex])
        return nullptr;
    // Null also when the batch exists but this slot has not been made; nothing is loaded for it.
    return m_batches[batchIndex]->objects[slot];
}

int FetchResultData::indexOf(const PHObject& object) const
{
    if (m_ids->empty())
        return PHNotFound;
    // Asset collections and collection lists count as one kind here. Other kinds must match
    // exactly, because a row id says nothing across kinds.
    const bool sameKind = m_entity == object.objectKind()
        || ((m_entity == PHObjectKind::AssetCollection || m_entity == PHObjectKind::CollectionList)
            && (object.objectKind() == PHObjectKind::AssetCollection
                || object.objectKind() == PHObjectKind::CollectionList));
    if (!sameKind)
        return PHNotFound;
    if (object.rowId() == 0 || object.libraryCore() != m_core) {
        // A detached object, or one from another opening: compare by identifier.
        const int n = count();
        // The lock must not be held here, since objectAt takes it for each position. The search
        // may load every batch up to the match.
        for (int i = 0; i < n; ++i) {
            auto candidate = objectAt(i);
            if (candidate && candidate->isEqual(object))
                return i;
        }
        return PHNotFound;
    }
    std::lock_guard lock(m_mutex);
    return findRow(object.rowId());
}

int FetchResultData::findRow(qint64 row) const
{
    // Called with m_mutex held.
    if (!m_positions)
        m_positions = std::make_shared<const Positions>(positionsOf(*m_ids));
    const int found = m_positions->find(row);
    return found < 0 ? PHNotFound : found;
}

// Unlike findRow, this does not build the index, so nullopt means it is not there yet, whereas
// PHNotFound means the row is absent.
std::optional<std::vector<int>> FetchResultData::indexedPositionsOf(const std::vector<qint64>& rows) const
{
    std::lock_guard lock(m_mutex);
    if (!m_positions)
        return std::nullopt;
    std::vector<int> positions;
    positions.reserve(rows.size());
    for (qint64 row : rows) {
        const int found = m_positions->find(row);
        positions.push_back(found < 0 ? PHNotFound : found);
    }
    return positions;
}

std::vector<int> FetchResultData::indexesOf(const FetchResultData& other) const
{
    std::vector<int> positions(other.m_ids->size(), PHNotFound);
    // Matching by row needs the same library, assets on both sides and no row id 0 in the other
    // result, as 0 does not identify a row.
    const bool byRow = other.m_core == m_core && other.m_entity == m_entity && m_entity == PHObjectKind::Asset
        && std::find(other.m_ids->begin(), other.m_ids->end(), 0) == other.m_ids->end();
    if (!byRow) {
        // Objects of another library, or without rows: compared as indexOf compares them.
        for (size_t i = 0; i < positions.size(); ++i)
            if (const auto object = other.objectAt(int(i)))
                positions[i] = indexOf(*object);
        return positions;
    }
    if (m_ids->empty())
        return positions;
    // One lock covers the whole loop, and the first findRow builds the index that the rest reuse.
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = findRow((*other.m_ids)[i]);
    return positions;
}

FetchResultData::Positions FetchResultData::positionsOf(const std::vector<qint64>& ids)
{
    Positions positions;
    if (ids.empty())
        return positions;
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    // The table is used when the ids span less than four times their count plus 1024. For 100 ids
    // the limit is 1424, so ids from 5000 to 6000 get a table of 1001 entries with base 5000, and
    // row 5003 is looked up at entry 3. Checking for a negative low first also keeps the
    // subtraction from overflowing.
    if (*low >= 0 && *high - *low < qint64(ids.size()) * 4 + 1024) {
        positions.base = *low;
        positions.table.assign(size_t(*high - *low + 1), -1);
        for (size_t i = 0; i < ids.size(); ++i)
            positions.table[size_t(ids[i] - *low)] = int(i);
        return positions;
    }
    positions.sorted.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        positions.sorted.emplace_back(ids[i], int(i));
    std::sort(positions.sorted.begin(), positions.sorted.end());
    return positions;
}

int FetchResultData::Positions::find(qint64 row) const
{
    if (!table.empty()) {
        const qint64 at = row - base;
        return at >= 0 && at < qint64(table.size()) ? table[size_t(at)] : -1;
    }
    // Positions start at 0, so pairing the row with -1 sorts before any real entry for it and the
    // search lands on that entry if there is one. An empty result has neither form filled and ends
    // here with -1.
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(row, -1));
    return found == sorted.end() || found->first != row ? -1 : found->second;
}

// Expects one entry in afterIndexOf per position of the earlier result, each either negative or a
// valid position here. Example: rows 10, 12 give base 10 and table 0, -1, 1. If the new rows are
// 12, 11, 10, afterIndexOf is 2, 0 and the table becomes 2, -1, 0; row 11 is new at position 1,
// which completes it as 2, 1, 0.
void FetchResultData::derivePositions(const FetchResultData& before, const std::vector<int>& afterIndexOf)
{
    Positions positions;
    {
        // The earlier result's lock is released before this one's is taken, so the two are never
        // held together. The table is copied because other results may share it.
        std::lock_guard lock(before.m_mutex);
        if (!before.m_positions || before.m_positions->table.empty())
            return; // built on first use instead
        positions = *before.m_positions;
    }
    // The rows that stayed move to their new places; rows that are new here are added (running again when they
    // fall outside the table).
    for (int& index : positions.table)
        if (index >= 0)
            index = afterIndexOf[size_t(index)];
    std::vector<char> placed(m_ids->size(), 0);
    for (int index : afterIndexOf)
        if (index >= 0)
            placed[size_t(index)] = 1;
    for (size_t i = 0; i < m_ids->size(); ++i) {
        if (placed[i])
            continue;
        const qint64 at = (*m_ids)[i] - positions.base;
        // Nothing has been stored yet, so giving up leaves the index to be built by findRow.
        if (at < 0 || at >= qint64(positions.table.size()))
            return;
        positions.table[size_t(at)] = int(i);
    }
    std::lock_guard lock(m_mutex);
    m_positions = std::make_shared<const Positions>(std::move(positions));
}

void FetchResultData::samePositions(const FetchResultData& before)
{
    // The index is const once built, so both results can point to the same one, each reading it
    // under its own lock.
    std::shared_ptr<const Positions> positions;
    {
        std::lock_guard lock(before.m_mutex);
        positions = before.m_positions;
    }
    if (!positions)
        return; // built on first use instead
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
    // The pointer refers into the result, so it is valid only while the result lives.
    return data && !data->failure().isNull() ? &data->failure() : nullptr;
}

int fetchResultIndexOf(const FetchResultData* data, const PHObject& object)
{
    return data ? data->indexOf(object) : PHNotFound;
}

std::vector<int> fetchResultIndexesOf(const FetchResultData* data, const FetchResultData* other)
{
    if (!other)
        return {};
    // Keeps one entry per object of the other result, so callers can pair the two by position.
    if (!data)
        return std::vector<int>(size_t(other->count()), PHNotFound);
    return data->indexesOf(*other);
}

std::vector<std::shared_ptr<const PHObject>> fetchResultObjectsAt(const FetchResultData* data,
                                                                  const std::vector<int>& indexes)
{
    if (!data)
        return std::vector<std::shared_ptr<const PHObject>>(indexes.size());
    return data->objectsAt(indexes);
}

} // namespace PhotosInternal
