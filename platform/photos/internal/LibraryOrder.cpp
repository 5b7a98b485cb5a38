#include "platform/photos/internal/LibraryOrder.h"

#include "platform/photos/internal/ChangeData.h"
#include "platform/photos/internal/ChangeJournal.h"
#include "platform/photos/internal/FetchQuery.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/IncrementalDetails.h"
#include "platform/photos/internal/LibraryCore.h"

#include <algorithm>
#include <thread>

namespace PhotosInternal {

namespace {

// From this many rows on the list is read in parts at once, each on a connection and a thread of its own: a
// reader steps through the date index at a fixed cost per row, and the parts share that among the cores.
std::atomic<qint64> partedFrom{150000};
constexpr int kParts = 4;
constexpr int kSamples = 512;

struct PartRead {
    std::vector<qint64> ids;
    std::optional<qint64> record; // the newest change record its read transaction saw
    QString error;
};

PartRead readPart(SqlConnection& db, const LibraryOrderPart& part)
{
    PartRead read;
    db.execute("BEGIN");
    read.record = newestChangeRecord(db);
    read.ids = runLibraryOrderPart(db, part, &read.error);
    db.execute("COMMIT");
    return read;
}

// Capture dates that split the library into parts of about the same size, taken from the dates of evenly spaced
// rows; none for a small library.
std::vector<qint64> partBoundaries(SqlConnection& db)
{
    qint64 highest = 0;
    {
        auto q = db.prepare("SELECT COALESCE(MAX(id), 0) FROM asset");
        if (!q.next())
            return {};
        highest = q.int64(0);
    }
    if (highest < partedFrom.load())
        return {};
    std::vector<qint64> dates;
    auto q = db.prepare("SELECT creation_date FROM asset WHERE id = ? AND creation_date IS NOT NULL");
    for (int i = 0; i < kSamples; ++i) {
        q.bind(1, 1 + highest * (2 * qint64(i) + 1) / (2 * kSamples));
        if (q.next())
            dates.push_back(q.int64(0));
        q.reset();
    }
    std::sort(dates.begin(), dates.end());
    std::vector<qint64> boundaries;
    for (int k = 1; k < kParts && !dates.empty(); ++k) {
        const qint64 date = dates[dates.size() * size_t(k) / kParts];
        if (boundaries.empty() || date > boundaries.back())
            boundaries.push_back(date);
    }
    return boundaries;
}

// The whole list read in parts (undated rows, then ranges of dates), each in a read transaction of its own; nullopt
// when the library is small or a commit came between the parts' reads (the caller reads it whole then). An empty
// list with the message on a database error.
std::optional<std::vector<qint64>> readInParts(LibraryCore& core, SqlConnection& db, QString* error)
{
    const std::vector<qint64> boundaries = partBoundaries(db);
    if (boundaries.empty())
        return std::nullopt;
    std::vector<LibraryOrderPart> parts{{true, std::nullopt, std::nullopt}};
    std::optional<qint64> from;
    for (qint64 boundary : boundaries) {
        parts.push_back({false, from, boundary});
        from = boundary;
    }
    parts.push_back({false, from, std::nullopt});
    std::vector<PartRead> reads(parts.size());
    std::vector<std::thread> threads;
    for (size_t i = 1; i < parts.size(); ++i) {
        threads.emplace_back([&core, &parts, &reads, i] {
            QString openError;
            PooledConnection connection = core.connection(&openError);
            if (connection)
                reads[i] = readPart(*connection, parts[i]);
            else
                reads[i].error = openError.isEmpty() ? QStringLiteral("no connection") : openError;
        });
    }
    reads[0] = readPart(db, parts[0]);
    for (std::thread& thread : threads)
        thread.join();
    size_t total = 0;
    for (const PartRead& read : reads) {
        if (!read.error.isEmpty()) {
            if (error)
                *error = read.error;
            return std::vector<qint64>();
        }
        // Every change is recorded in its commit: the same newest record means the parts saw the same rows.
        if (!read.record || read.record != reads[0].record)
            return std::nullopt;
        total += read.ids.size();
    }
    std::vector<qint64> ids;
    ids.reserve(total);
    for (const PartRead& read : reads)
        ids.insert(ids.end(), read.ids.begin(), read.ids.end());
    return ids;
}

} // namespace

void LibraryOrder::setPartedReadFromForTesting(qint64 rows) { partedFrom.store(rows > 0 ? rows : 150000); }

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
    std::optional<std::vector<qint64>> parted = readInParts(core, db, &readError);
    std::vector<qint64> ids = parted ? std::move(*parted) : runQuery(db, *query(), &readError);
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
