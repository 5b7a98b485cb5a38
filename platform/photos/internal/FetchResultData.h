#pragma once

#include "platform/photos/PHError.h"
#include "platform/photos/PHObject.h"

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace PhotosInternal {

class LibraryCore;
struct FetchQuery;

// What a fetch result holds: the row ids found (loaded at once) and the query that found them (for change
// details). Objects are made lazily, a batch at a time, when first touched.
class FetchResultData {
public:
    FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query, PHObjectKind entity,
                    std::vector<qint64> ids);
    // Rows shared with other results (the library's date order): a result over the whole list copies nothing.
    FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query, PHObjectKind entity,
                    std::shared_ptr<const std::vector<qint64>> ids);
    // A result over objects that exist already (no rows to load), e.g. transient lists.
    FetchResultData(std::shared_ptr<LibraryCore> core, std::shared_ptr<const FetchQuery> query, PHObjectKind entity,
                    std::vector<std::shared_ptr<const PHObject>> objects);

    int count() const { return int(m_ids->size()); }
    std::shared_ptr<const PHObject> objectAt(int index) const;
    // The objects at the positions (null out of range), making only those not made yet, in one read: a selection
    // spread over the result does not make every batch it touches.
    std::vector<std::shared_ptr<const PHObject>> objectsAt(const std::vector<int>& indexes) const;
    int indexOf(const PHObject& object) const;
    // The position here of each of `other`'s objects (PHNotFound where absent), in `other`'s order. Results of the
    // same library are matched by row id without making any object.
    std::vector<int> indexesOf(const FetchResultData& other) const;
    const std::vector<qint64>& ids() const { return *m_ids; }
    const std::shared_ptr<const std::vector<qint64>>& sharedIds() const { return m_ids; }
    PHObjectKind entity() const { return m_entity; }
    const std::shared_ptr<const FetchQuery>& query() const { return m_query; }
    const std::shared_ptr<LibraryCore>& core() const { return m_core; }
    // Objects already made, or null: for diffs that must not load anything.
    std::shared_ptr<const PHObject> loadedObjectAt(int index) const;
    // A result whose query could not be run: empty, and carrying why. Set once, right after the fetch.
    const PHError& failure() const { return m_failure; }
    void setFailure(PHError failure) { m_failure = std::move(failure); }
    // The library's commit count the rows were read at (CommitLog); -1 when unknown.
    qint64 generation() const { return m_generation; }
    void setGeneration(qint64 generation) { m_generation = generation; }
    // Builds the position index from an earlier result's, when that one has it: `afterIndexOf` gives each of its
    // positions' place here (-1 for rows that left), and rows found only here are added. Linear, not a sort.
    void derivePositions(const FetchResultData& before, const std::vector<int>& afterIndexOf);
    // Takes an earlier result's position index, when this result has the same rows in the same order (shared, not
    // copied).
    void samePositions(const FetchResultData& before);
    // The positions of the rows (PHNotFound where absent) when the position index is built or carried over; nullopt
    // when it is not (nothing is built for this).
    std::optional<std::vector<int>> indexedPositionsOf(const std::vector<qint64>& rows) const;

private:
    static constexpr int kBatch = 256;
    // A batch is made whole when one of its objects that is not made yet is touched; objectsAt may make single
    // objects of it first, which the whole batch then keeps.
    struct Batch {
        std::array<std::shared_ptr<const PHObject>, kBatch> objects;
        std::bitset<kBatch> made;
        bool complete = false;
    };
    // Called with m_mutex held.
    Batch& batchAt(size_t batchIndex) const;
    bool isMade(size_t position) const;
    void loadBatch(int batchIndex) const;
    void loadPositions(const std::vector<size_t>& positions) const;
    int findRow(qint64 row) const;

    std::shared_ptr<LibraryCore> m_core;
    std::shared_ptr<const FetchQuery> m_query;
    PHObjectKind m_entity;
    std::shared_ptr<const std::vector<qint64>> m_ids; // never null
    PHError m_failure;
    qint64 m_generation = -1;

    mutable std::mutex m_mutex;
    mutable std::vector<std::unique_ptr<Batch>> m_batches;
    // Row id → position, built on first indexOf (or derived from an earlier result's). Row ids are mostly dense,
    // so a table indexed by row id from the smallest finds a position in one memory access; results whose ids
    // spread too far keep (row, position) pairs sorted by row id instead.
    struct Positions {
        qint64 base = 0;
        std::vector<int> table;                       // -1 where no row of the result
        std::vector<std::pair<qint64, int>> sorted;   // when the ids are sparse
        int find(qint64 row) const;
    };
    static Positions positionsOf(const std::vector<qint64>& ids);
    // Shared by results with the same rows in the same order.
    mutable std::shared_ptr<const Positions> m_positions;
};

} // namespace PhotosInternal
