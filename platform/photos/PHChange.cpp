/*
 * Works out what one library change did to a fetch result or to a single object. For a result, the
 * details come from the cache inside the change, else from incrementalDetails, else from running
 * the query again and comparing both row lists with diffRows. The cache is read and written under
 * the change's mutex, and it also keeps a null answer, which means the change had no effect. For
 * one object, the touched and deleted row sets decide whether its row is loaded again.
 */
#include "platform/photos/PHChange.h"

#include "platform/photos/internal/ChangeData.h"
#include "platform/photos/internal/FetchQuery.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/Fetching.h"
#include "platform/photos/internal/IncrementalDetails.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/Sql.h"

#include <algorithm>

namespace PhotosInternal {

// Removed holds indexes into before, inserted holds indexes into after, and moves holds pairs of
// both. Example: before {10,20,30,40} and after {40,10,30,50} give removed {1}, inserted {3} and
// the single move (3,0), because 10 and 30 kept their relative order.
void diffRows(const std::vector<qint64>& before, const std::vector<qint64>& after, ChangeDetailsData& details,
              std::vector<char>* afterWasBefore)
{
    // Sorted (row, index) lists instead of hash tables: no allocation per row, which matters at 100,000 rows.
    std::vector<std::pair<qint64, int>> sortedBefore(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        sortedBefore[i] = {before[i], int(i)};
    std::vector<std::pair<qint64, int>> sortedAfter(after.size());
    for (size_t i = 0; i < after.size(); ++i)
        sortedAfter[i] = {after[i], int(i)};
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());

    std::vector<int> newIndexOf(before.size(), -1); // by index before
    std::vector<char> wasBefore(after.size(), 0);    // by index after
    // Walks both sorted lists together: the smaller row has no partner and is passed over, equal
    // rows are paired and both sides advance. A row listed twice on one side and once on the other
    // is therefore paired once.
    for (size_t i = 0, j = 0; i < sortedBefore.size() && j < sortedAfter.size();) {
        if (sortedBefore[i].first < sortedAfter[j].first) {
            ++i;
        } else if (sortedAfter[j].first < sortedBefore[i].first) {
            ++j;
        } else {
            newIndexOf[size_t(sortedBefore[i].second)] = sortedAfter[j].second;
            wasBefore[size_t(sortedAfter[j].second)] = 1;
            ++i;
            ++j;
        }
    }

    // The objects present on both sides, in their old order, with their new indexes.
    std::vector<std::pair<int, int>> common; // (before index, after index)
    common.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (newIndexOf[i] < 0)
            details.removed.push_back(int(i));
        else
            common.emplace_back(int(i), newIndexOf[i]);
    }
    for (size_t i = 0; i < after.size(); ++i)
        if (!wasBefore[i])
            details.inserted.push_back(int(i));
    if (afterWasBefore)
        *afterWasBefore = std::move(wasBefore);

    // The longest run of objects that kept their relative order stays; the others moved.
    std::vector<int> tails;     // tails[k]: index into `common` ending an increasing run of length k + 1
    std::vector<int> previous(common.size(), -1);
    for (size_t i = 0; i < common.size(); ++i) {
        const int value = common[i].second;
        auto position = std::lower_bound(tails.begin(), tails.end(), value,
                                         [&](int tail, int v) { return common[size_t(tail)].second < v; });
        // A tail may be replaced by a later entry, so tails alone is not a valid run; the links in
        // previous are what the walk back follows. In the example above the new indexes are 1, 2,
        // 0: tails ends as {2,1}, yet the run is entry 1 linked to entry 0.
        if (position != tails.begin())
            previous[i] = *(position - 1);
        if (position == tails.end())
            tails.push_back(int(i));
        else
            *position = int(i);
    }
    std::vector<bool> stays(common.size(), false);
    for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = previous[size_t(k)])
        stays[size_t(k)] = true;
    for (size_t i = 0; i < common.size(); ++i)
        if (!stays[i])
            details.moves.push_back(common[i]);
    std::sort(details.moves.begin(), details.moves.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
}

// The default case serves albums and folders alike, whose rows share one set.
static const RowSet& touchedOfKind(const TouchedSets& touched, PHObjectKind kind)
{
    switch (kind) {
    case PHObjectKind::Asset: return touched.assets;
    case PHObjectKind::Keyword: return touched.keywords;
    default: return touched.collections;
    }
}

std::shared_ptr<const ChangeDetailsData> changeDetailsFor(const ChangeData& constChange,
                                                          const std::shared_ptr<FetchResultData>& result)
{
    // The details are stored in the cache of a change passed as const. PHChange holds its
    // ChangeData as non-const, which is what makes writing through this cast defined.
    auto& change = const_cast<ChangeData&>(constChange);
    if (!result || result->core() != change.core || !result->query() || !change.core)
        return nullptr;
    {
        // The cache key is a plain address, which a new result may reuse after the old one is
        // freed; comparing the weak pointer tells them apart. The lock is released before the slow
        // work, so two observers may compute the same details and the later store wins.
        std::lock_guard lock(change.mutex);
        auto found = change.cache.find(result.get());
        if (found != change.cache.end() && found->second.result.lock() == result)
            return found->second.details;
    }
    // Most changes touch a few rows of a large result: those are looked up again instead of the whole query.
    if (const auto incremental = incrementalDetails(change, result)) {
        // A null pointer inside a found answer means no effect and is cached like any other; with
        // nothing found, the full fetch below runs.
        if (*incremental && (*incremental)->after)
            change.core->libraryOrder().advance(*result, *(*incremental)->after);
        std::lock_guard lock(change.mutex);
        change.cache[result.get()] = {result, *incremental};
        return *incremental;
    }
    auto details = std::make_shared<ChangeDetailsData>();
    details->before = result;
    // A failed fetch returns without a cache entry, so the next caller tries again.
    details->after = performFetch(result->query(), change.core);
    // A refetch that failed says nothing about the change; read as "everything removed" it would empty views.
    if (!details->after->failure().isNull())
        return nullptr;
    details->incremental = change.incremental;
    std::vector<char> afterWasBefore;
    diffRows(result->ids(), details->after->ids(), *details, &afterWasBefore);
    const auto& touched = touchedOfKind(change.touched, result->entity());
    if (!touched.empty() || change.touched.everything) {
        const auto& after = details->after->ids();
        // Rows that are new in the result are left out here, as inserted already lists them. A row
        // that moved can appear in changed as well.
        for (size_t i = 0; i < after.size(); ++i)
            if (afterWasBefore[i] && (change.touched.everything || touched.count(after[i])))
                details->changed.push_back(int(i));
    }
    const bool nothing = details->removed.empty() && details->inserted.empty() && details->changed.empty()
        && details->moves.empty();
    std::shared_ptr<const ChangeDetailsData> answer = nothing ? nullptr : std::move(details);
    std::lock_guard lock(change.mutex);
    change.cache[result.get()] = {result, answer};
    return answer;
}

// The deleted flag alone is not enough: PHChange reports nothing unless touched is set too, so a
// deleted row has to be in both sets. Trashed photos count as deleted.
std::shared_ptr<const PHObject> objectAfterChange(const ChangeData& change, const PHObject& object, bool* touched,
                                                  bool* deleted)
{
    *touched = false;
    *deleted = false;
    if (object.rowId() == 0 || object.libraryCore() != change.core)
        return nullptr;
    const qint64 row = object.rowId();
    const TouchedSets& t = change.touched;
    switch (object.objectKind()) {
    case PHObjectKind::Asset:
        *touched = t.assets.count(row) > 0;
        *deleted = t.trashedAssets.count(row) > 0;
        break;
    case PHObjectKind::Keyword:
        *touched = t.keywords.count(row) > 0;
        *deleted = t.deletedKeywords.count(row) > 0;
        break;
    default:
        *touched = t.collections.count(row) > 0;
        *deleted = t.deletedCollections.count(row) > 0;
        break;
    }
    if (t.everything)
        *touched = true;
    if (!*touched || *deleted)
        return nullptr;
    auto db = change.core->connection();
    if (!db)
        return nullptr;
    auto objects = change.core->loadObjects(*db, object.objectKind(), &row, 1);
    std::shared_ptr<const PHObject> after = objects.empty() ? nullptr : objects.front();
    // When the change covers everything, a row that no longer loads is taken as deleted. A missing
    // connection has returned earlier and is not mistaken for that.
    if (!after && t.everything)
        *deleted = true;
    return after;
}

} // namespace PhotosInternal

QStringList PHChange::updatedAssetAttributeUUIDs() const
{
    QStringList uuids(m_data->touched.assetAttributeUuids.begin(), m_data->touched.assetAttributeUuids.end());
    // Changes to many photos note rows, read here in one query.
    const PhotosInternal::RowSet& rows = m_data->touched.attributeAssets;
    if (!rows.empty() && m_data->core) {
        if (auto db = m_data->core->connection()) {
            // BETWEEN limits the ids to the span of the set and mv_in_rows picks the members: for
            // rows 5, 9 and 12 the span is 5 to 12, and 6 is dropped by the second test.
            auto q = db->prepare("SELECT uuid FROM asset WHERE id BETWEEN ?1 AND ?2 AND mv_in_rows(?3, id)");
            q.bind(1, rows.first()).bind(2, rows.last()).bindRows(3, rows);
            while (q.next())
                uuids.append(q.text(0));
        }
        // A photo may be noted both by uuid and by row.
        uuids.removeDuplicates();
    }
    uuids.sort();
    return uuids;
}
