#pragma once

#include "platform/photos/PHFetchResult.h"

#include <functional>
#include <memory>
#include <vector>

namespace PhotosInternal {
// What a change did to one fetch result; shared by the typed handles.
struct ChangeDetailsData {
    std::shared_ptr<FetchResultData> before;
    std::shared_ptr<FetchResultData> after;
    std::vector<int> removed;  // indexes in `before`, ascending
    std::vector<int> inserted; // indexes in `after`, ascending
    std::vector<int> changed;  // indexes in `after`, ascending: objects that stayed and changed
    std::vector<std::pair<int, int>> moves; // (index in `before`, index in `after`) of objects that changed place
    bool incremental = true;
};
} // namespace PhotosInternal

// What a library change did to a fetch result. Removed indexes count in the result before the change; inserted
// and changed indexes in the result after it; a move goes from an index before to an index after. Without
// incremental changes only fetchResultAfterChanges() is meaningful (reload everything).
template <class T> class PHFetchResultChangeDetails {
public:
    using ObjectPtr = std::shared_ptr<const T>;
    explicit PHFetchResultChangeDetails(std::shared_ptr<const PhotosInternal::ChangeDetailsData> data)
        : m_data(std::move(data))
    {
    }

    PHFetchResult<T> fetchResultBeforeChanges() const { return PHFetchResult<T>(m_data->before); }
    PHFetchResult<T> fetchResultAfterChanges() const { return PHFetchResult<T>(m_data->after); }
    bool hasIncrementalChanges() const { return m_data->incremental; }
    const std::vector<int>& removedIndexes() const { return m_data->removed; }
    const std::vector<int>& insertedIndexes() const { return m_data->inserted; }
    const std::vector<int>& changedIndexes() const { return m_data->changed; }
    std::vector<ObjectPtr> removedObjects() const { return fetchResultBeforeChanges().objectsAt(m_data->removed); }
    std::vector<ObjectPtr> insertedObjects() const { return fetchResultAfterChanges().objectsAt(m_data->inserted); }
    std::vector<ObjectPtr> changedObjects() const { return fetchResultAfterChanges().objectsAt(m_data->changed); }
    bool hasMoves() const { return !m_data->moves.empty(); }
    void enumerateMoves(const std::function<void(int fromIndex, int toIndex)>& block) const
    {
        for (const auto& [from, to] : m_data->moves)
            block(from, to);
    }
    const std::vector<std::pair<int, int>>& moves() const { return m_data->moves; }

private:
    std::shared_ptr<const PhotosInternal::ChangeDetailsData> m_data;
};

// What a change did to one object.
template <class T> class PHObjectChangeDetails {
public:
    using ObjectPtr = std::shared_ptr<const T>;
    PHObjectChangeDetails(ObjectPtr before, ObjectPtr after, bool deleted)
        : m_before(std::move(before)), m_after(std::move(after)), m_deleted(deleted)
    {
    }
    ObjectPtr objectBeforeChanges() const { return m_before; }
    ObjectPtr objectAfterChanges() const { return m_after; } // null when deleted
    bool objectWasDeleted() const { return m_deleted; }
    bool assetContentChanged() const { return false; } // originals are never edited by the library

private:
    ObjectPtr m_before;
    ObjectPtr m_after;
    bool m_deleted;
};
