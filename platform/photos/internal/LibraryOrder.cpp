#include "platform/photos/internal/LibraryOrder.h"

#include "platform/photos/internal/ChangeData.h"
#include "platform/photos/internal/FetchQuery.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/IncrementalDetails.h"
#include "platform/photos/internal/LibraryCore.h"

#include <algorithm>

namespace PhotosInternal {

std::shared_ptr<const FetchQuery> LibraryOrder::query()
{
    static const auto whole = [] {
        auto q = std::make_shared<FetchQuery>();
        q->kind = FetchKind::AssetsAll;
        return std::shared_ptr<const FetchQuery>(std::move(q));
    }();
    return whole;
}

std::optional<LibraryOrder::Snapshot> LibraryOrder::current(LibraryCore& core, SqlConnection& db, QString* error)
{
    // One reader at a time: a second caller waits for the first one's list instead of reading its own.
    std::lock_guard lock(m_mutex);
    CommitLog& commits = core.commits();
    const qint64 now = commits.finished();
    if (m_snapshot.ids && m_snapshot.generation == now)
        return m_snapshot;
    if (m_snapshot.ids && m_snapshot.generation >= 0) {
        // Brought up to date from the rows the commits since touched, as any result is.
        auto held = std::make_shared<FetchResultData>(core.shared_from_this(), query(), PHObjectKind::Asset, m_snapshot.ids);
        held->setGeneration(m_snapshot.generation);
        const ChangeData change(core.shared_from_this(), TouchedSets(), true);
        if (const auto details = incrementalDetails(change, held)) {
            if (*details && (*details)->after && (*details)->after->generation() >= 0) {
                m_snapshot = {(*details)->after->sharedIds(), (*details)->after->generation()};
                return m_snapshot;
            }
            if (!*details) {
                m_snapshot.generation = now; // nothing it holds changed
                return m_snapshot;
            }
        }
    }
    QString readError;
    const qint64 before = commits.finished();
    std::vector<qint64> ids = runQuery(db, *query(), &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return std::nullopt;
    }
    m_wholeReads.fetch_add(1);
    ids.shrink_to_fit();
    Snapshot read{std::make_shared<const std::vector<qint64>>(std::move(ids)), commits.generationOfRead(before)};
    // A read that a commit overlapped is used once, never kept.
    if (read.generation >= 0)
        m_snapshot = read;
    return read;
}

void LibraryOrder::advance(const FetchResultData& before, const FetchResultData& after)
{
    std::lock_guard lock(m_mutex);
    if (m_snapshot.ids && before.sharedIds() == m_snapshot.ids && before.generation() == m_snapshot.generation
        && after.generation() > m_snapshot.generation)
        m_snapshot = {after.sharedIds(), after.generation()};
}

std::optional<LibraryOrder::Snapshot> answerFromLibraryOrder(LibraryCore& core, SqlConnection& db, const FetchQuery& query)
{
    const std::optional<std::vector<PHPredicate>> conditions = libraryOrderConditions(query);
    if (!conditions)
        return std::nullopt;
    // The list and the index reads must see the same commits; a commit in between makes it try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<LibraryOrder::Snapshot> order = core.libraryOrder().current(core, db);
        if (!order)
            return std::nullopt;
        if (conditions->empty())
            return order;
        const std::vector<qint64>& all = *order->ids;
        const qint64 highest = all.empty() ? -1 : *std::max_element(all.begin(), all.end());
        std::optional<RowBits> matching;
        {
            // One snapshot for every index read.
            db.execute("BEGIN");
            matching = rowsMatching(db, *conditions, size_t(highest + 1));
            db.execute("COMMIT");
        }
        if (!matching)
            return std::nullopt;
        if (order->generation >= 0 && !core.commits().unchangedSince(order->generation))
            continue;
        std::vector<qint64> rows;
        for (qint64 row : all)
            if (matching->test(row))
                rows.push_back(row);
        rows.shrink_to_fit();
        return LibraryOrder::Snapshot{std::make_shared<const std::vector<qint64>>(std::move(rows)), order->generation};
    }
    return std::nullopt;
}

} // namespace PhotosInternal
