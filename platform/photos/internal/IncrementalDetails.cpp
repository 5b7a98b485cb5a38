#include "platform/photos/internal/IncrementalDetails.h"

#include "platform/photos/internal/ChangeData.h"
#include "platform/photos/internal/FetchQuery.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/LibraryCore.h"

#include <algorithm>
#include <unordered_map>

namespace PhotosInternal {

namespace {

// Past this many rows to look up, running the query again costs less.
constexpr size_t kMostRows = 20000;

enum : char { kLookUp = 1, kChanged = 2 };

struct RowState {
    int before = -1; // index in the result, -1 when not in it
    char flags = 0;
};

// The rows' places in the query's answer over them; none on a database error or when one of `required` is
// missing from it (an untouched row that is no longer what the result says).
std::optional<std::unordered_map<qint64, int>> placesOf(SqlConnection& db, const FetchQuery& query,
                                                        std::vector<qint64> rows, const std::vector<qint64>& required,
                                                        std::vector<qint64>* answer = nullptr)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString error;
    const std::vector<qint64> found = runQueryAmong(db, query, rows, &error);
    if (!error.isEmpty())
        return std::nullopt;
    std::unordered_map<qint64, int> places;
    places.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        places.emplace(found[i], int(i));
    for (qint64 row : required)
        if (!places.count(row))
            return std::nullopt;
    if (answer)
        *answer = found;
    return places;
}

// Whether a commit changed only values of photos that a query with `read` (assetColumnsRead) does not look at,
// so its list stays as it was.
bool leavesListAlone(const TouchedSets& touched, unsigned read)
{
    if (touched.everything || touched.orderChanged || !touched.trashedAssets.empty() || !touched.collections.empty()
        || !touched.deletedCollections.empty())
        return false;
    if ((read & KeywordLinksColumn) && (!touched.keywords.empty() || !touched.deletedKeywords.empty()))
        return false;
    if (touched.assets.empty())
        return true;
    return touched.assetColumns != 0 && !(touched.assetColumns & OtherAssetColumns) && !(touched.assetColumns & read);
}

// A change to values the result's query does not read (a keyword, the favourite flag of a list that does not filter
// on it), however many photos it touched: the list is the list before, and the touched photos in it are the
// changed ones, found by one pass over it. None when some commit since the result was read may have changed the list.
std::optional<std::shared_ptr<const ChangeDetailsData>> unchangedListDetails(const ChangeData& change,
                                                                            const std::shared_ptr<FetchResultData>& result)
{
    const auto& query = result->query();
    if (change.touched.assets.empty() || result->generation() < 0)
        return std::nullopt;
    const unsigned read = assetColumnsRead(*query);
    if (!leavesListAlone(change.touched, read))
        return std::nullopt;
    CommitLog& commits = change.core->commits();
    const qint64 now = commits.finished();
    const auto entries = commits.touchedBetween(result->generation(), now);
    if (!entries)
        return std::nullopt;
    for (const auto& entry : *entries)
        if (!leavesListAlone(*entry, read))
            return std::nullopt;
    auto details = std::make_shared<ChangeDetailsData>();
    const std::vector<qint64>& ids = result->ids();
    const RowSet& touched = change.touched.assets;
    const qint64 low = touched.first();
    const qint64 high = touched.last();
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] >= low && ids[i] <= high && touched.contains(ids[i]))
            details->changed.push_back(int(i));
    if (details->changed.empty())
        return std::shared_ptr<const ChangeDetailsData>();
    details->before = result;
    auto afterData = std::make_shared<FetchResultData>(change.core, query, PHObjectKind::Asset, result->sharedIds());
    afterData->setGeneration(now);
    afterData->samePositions(*result);
    details->after = std::move(afterData);
    details->incremental = change.incremental;
    return std::shared_ptr<const ChangeDetailsData>(std::move(details));
}

} // namespace

std::optional<std::shared_ptr<const ChangeDetailsData>> incrementalDetails(const ChangeData& change,
                                                                           const std::shared_ptr<FetchResultData>& result)
{
    const auto& query = result->query();
    if (!change.touched.everything && change.core && result->entity() == PHObjectKind::Asset && query)
        if (auto unchanged = unchangedListDetails(change, result))
            return unchanged;
    if (change.touched.everything || !change.core || result->entity() != PHObjectKind::Asset
        || result->generation() < 0 || !query || change.touched.assets.size() > kMostRows)
        return std::nullopt;
    const std::optional<RowDependencies> dependencies = rowDependencies(*query);
    if (!dependencies)
        return std::nullopt;
    CommitLog& commits = change.core->commits();
    const qint64 now = commits.finished();
    const auto entries = commits.touchedBetween(result->generation(), now);
    if (!entries)
        return std::nullopt;

    // The rows the commits since the read touched are looked up again; the rows of this change are reported.
    std::unordered_map<qint64, RowState> rows;
    for (const auto& entry : *entries) {
        if (entry->everything
            || (dependencies->keywordTitles && (!entry->keywords.empty() || !entry->deletedKeywords.empty()))
            || (dependencies->collections && (!entry->collections.empty() || !entry->deletedCollections.empty())))
            return std::nullopt;
        for (qint64 row : entry->assets)
            rows[row].flags |= kLookUp;
        if (rows.size() > kMostRows)
            return std::nullopt;
    }
    for (qint64 row : change.touched.assets)
        rows[row].flags |= kChanged;

    auto db = change.core->connection();
    if (!db)
        return std::nullopt;
    // One snapshot for every lookup.
    struct ReadTransaction {
        SqlConnection& db;
        explicit ReadTransaction(SqlConnection& db) : db(db) { db.execute("BEGIN"); }
        ~ReadTransaction() { db.execute("COMMIT"); }
    } transaction(*db);

    // Where the marked rows are in the result: through its position index when it has one (a lookup per row, so a
    // change to a few photos costs the same in any library), else in one pass over it.
    const std::vector<qint64>& before = result->ids();
    {
        std::vector<qint64> marked;
        marked.reserve(rows.size());
        for (const auto& [row, state] : rows)
            marked.push_back(row);
        if (const auto positions = result->indexedPositionsOf(marked)) {
            for (size_t j = 0; j < marked.size(); ++j)
                if ((*positions)[j] != PHNotFound)
                    rows[marked[j]].before = (*positions)[j];
        } else {
            qint64 highest = 0;
            for (qint64 row : marked)
                highest = std::max(highest, row);
            std::vector<char> isMarked(size_t(std::min<qint64>(highest, 1 << 24)) + 1, 0);
            for (qint64 row : marked)
                if (row >= 0 && row < qint64(isMarked.size()))
                    isMarked[size_t(row)] = 1;
            for (size_t i = 0; i < before.size(); ++i) {
                const qint64 row = before[i];
                if (row >= 0 && row < qint64(isMarked.size()) && !isMarked[size_t(row)])
                    continue;
                if (const auto found = rows.find(row); found != rows.end())
                    found->second.before = int(i);
            }
        }
    }
    // The looked-up rows of the result leave it for now; the others (the untouched rows) keep their order. The k-th
    // untouched row is found from the sorted places of those that left, without a list of the untouched ones.
    std::vector<int> left;
    for (const auto& [row, state] : rows)
        if ((state.flags & kLookUp) && state.before >= 0)
            left.push_back(state.before);
    std::sort(left.begin(), left.end());
    const int untouchedCount = int(before.size() - left.size());
    const auto untouchedIndex = [&](int k) {
        // As many rows left before it as there are left rows with at most k untouched rows before them.
        size_t low = 0, high = left.size();
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (left[middle] - int(middle) <= k)
                low = middle + 1;
            else
                high = middle;
        }
        return k + int(low);
    };
    const auto untouchedRow = [&](int k) { return before[size_t(untouchedIndex(k))]; };
    std::unordered_map<qint64, int> guess; // a looked-up row of the result: the untouched rows before it
    std::vector<qint64> lookUp, neighbours;
    for (const auto& [row, state] : rows)
        if ((state.flags & kLookUp) && state.before >= 0)
            guess.emplace(row, state.before - int(std::lower_bound(left.begin(), left.end(), state.before) - left.begin()));
    for (const auto& [row, state] : rows) {
        if (!(state.flags & kLookUp))
            continue;
        lookUp.push_back(row);
        if (const auto g = guess.find(row); g != guess.end()) {
            if (g->second > 0)
                neighbours.push_back(untouchedRow(g->second - 1));
            if (g->second < untouchedCount)
                neighbours.push_back(untouchedRow(g->second));
        }
    }

    // The looked-up rows that are in the result now, in order, checked against their old neighbours.
    std::vector<qint64> answer;
    std::vector<qint64> asked = lookUp;
    asked.insert(asked.end(), neighbours.begin(), neighbours.end());
    const auto places = placesOf(*db, *query, std::move(asked), neighbours, &answer);
    if (!places)
        return std::nullopt;
    std::vector<qint64> members;
    for (qint64 row : answer)
        if (rows.count(row) && (rows[row].flags & kLookUp))
            members.push_back(row);
    std::vector<int> gap(members.size(), -1);
    std::vector<int> low(members.size(), 0), high(members.size(), untouchedCount);
    std::vector<size_t> searching;
    for (size_t m = 0; m < members.size(); ++m) {
        const auto g = guess.find(members[m]);
        if (g != guess.end()) {
            const int k = g->second;
            const int at = places->at(members[m]);
            if ((k == 0 || places->at(untouchedRow(k - 1)) < at) && (k == untouchedCount || at < places->at(untouchedRow(k)))) {
                gap[m] = k;
                continue;
            }
        }
        if (untouchedCount == 0)
            gap[m] = 0; // nothing to place it among
        else
            searching.push_back(m);
    }
    // The others are placed by halving, all of them in each round of one lookup.
    while (!searching.empty()) {
        std::vector<qint64> probe, required;
        for (size_t m : searching) {
            probe.push_back(members[m]);
            required.push_back(untouchedRow((low[m] + high[m]) / 2));
        }
        probe.insert(probe.end(), required.begin(), required.end());
        const auto order = placesOf(*db, *query, std::move(probe), required);
        if (!order)
            return std::nullopt;
        std::vector<size_t> next;
        for (size_t m : searching) {
            const int middle = (low[m] + high[m]) / 2;
            const auto here = order->find(members[m]);
            if (here == order->end())
                return std::nullopt;
            if (here->second < order->at(untouchedRow(middle)))
                high[m] = middle;
            else
                low[m] = middle + 1;
            if (low[m] < high[m])
                next.push_back(m);
            else
                gap[m] = low[m];
        }
        searching = std::move(next);
    }
    for (size_t m = 1; m < members.size(); ++m)
        if (gap[m] < gap[m - 1])
            return std::nullopt; // the untouched rows are not in the order the result says

    // Every looked-up row kept its membership and its place (a flag changed on shown photos): the list after is the
    // list before, shared rather than built again.
    bool samePlaces = true;
    for (const auto& [row, state] : rows)
        if ((state.flags & kLookUp) && (state.before >= 0) != (places->count(row) > 0))
            samePlaces = false;
    for (size_t m = 0; m < members.size() && samePlaces; ++m) {
        const auto g = guess.find(members[m]);
        samePlaces = g != guess.end() && gap[m] == g->second
            && (m == 0 || rows[members[m]].before > rows[members[m - 1]].before);
    }
    if (samePlaces) {
        if (!commits.unchangedSince(now))
            return std::nullopt; // a commit overlapped the lookups
        auto details = std::make_shared<ChangeDetailsData>();
        for (const auto& [row, state] : rows)
            if ((state.flags & kChanged) && state.before >= 0)
                details->changed.push_back(state.before);
        if (details->changed.empty())
            return std::shared_ptr<const ChangeDetailsData>();
        std::sort(details->changed.begin(), details->changed.end());
        details->before = result;
        auto afterData = std::make_shared<FetchResultData>(change.core, query, PHObjectKind::Asset, result->sharedIds());
        afterData->setGeneration(now);
        afterData->samePositions(*result);
        details->after = std::move(afterData);
        details->incremental = change.incremental;
        return std::shared_ptr<const ChangeDetailsData>(std::move(details));
    }

    // The list after the change, and where each row of the list before went.
    auto details = std::make_shared<ChangeDetailsData>();
    std::vector<qint64> after;
    after.reserve(size_t(untouchedCount) + members.size());
    std::vector<int> afterIndexOf(before.size(), -1);
    bool inOrder = true;
    int lastBefore = -1;
    const auto append = [&](qint64 row, int beforeIndex) {
        if (beforeIndex >= 0) {
            afterIndexOf[size_t(beforeIndex)] = int(after.size());
            inOrder = inOrder && beforeIndex > lastBefore;
            lastBefore = beforeIndex;
        } else {
            details->inserted.push_back(int(after.size()));
        }
        after.push_back(row);
    };
    size_t m = 0;
    int cursor = 0;     // the next index of `before` to consider
    size_t skipped = 0; // how many of `left` it passed
    for (int k = 0; k <= untouchedCount; ++k) {
        for (; m < members.size() && gap[m] == k; ++m)
            append(members[m], rows[members[m]].before);
        if (k < untouchedCount) {
            while (skipped < left.size() && left[skipped] == cursor) {
                ++cursor;
                ++skipped;
            }
            append(before[size_t(cursor)], cursor);
            ++cursor;
        }
    }
    if (!commits.unchangedSince(now))
        return std::nullopt; // a commit overlapped the lookups

    if (inOrder) {
        for (const auto& [row, state] : rows)
            if (state.before >= 0 && afterIndexOf[size_t(state.before)] < 0)
                details->removed.push_back(state.before);
        std::sort(details->removed.begin(), details->removed.end());
    } else {
        details->inserted.clear();
        diffRows(before, after, *details);
    }
    for (const auto& [row, state] : rows)
        if ((state.flags & kChanged) && state.before >= 0 && afterIndexOf[size_t(state.before)] >= 0)
            details->changed.push_back(afterIndexOf[size_t(state.before)]);
    std::sort(details->changed.begin(), details->changed.end());
    if (details->removed.empty() && details->inserted.empty() && details->changed.empty() && details->moves.empty())
        return std::shared_ptr<const ChangeDetailsData>();

    details->before = result;
    auto afterData = std::make_shared<FetchResultData>(change.core, query, PHObjectKind::Asset, std::move(after));
    afterData->setGeneration(now);
    afterData->derivePositions(*result, afterIndexOf);
    details->after = std::move(afterData);
    details->incremental = change.incremental;
    return std::shared_ptr<const ChangeDetailsData>(std::move(details));
}

} // namespace PhotosInternal
