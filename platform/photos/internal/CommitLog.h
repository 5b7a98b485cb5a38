#pragma once

#include "platform/photos/internal/ChangeTransaction.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace PhotosInternal {

// Counts the commits of one library (its own changes when they commit, others' when they are heard of) and keeps
// what the recent ones touched, so that a fetch result read at a known count can be brought up to date from those
// rows alone. The two counters work like a sequence lock: a read that saw the same count before and after it saw
// no commit of ours in between.
class CommitLog {
public:
    // Around a commit: `begin` before the database commits, `end` after (with what it touched; an empty set when
    // it was rolled back).
    void begin() { m_started.fetch_add(1); }
    void end(TouchedSets touched);

    // The number of finished commits; read before a query.
    qint64 finished() const { return m_finished.load(); }
    // Whether no commit began since `generation` was read as finished(); asked after the query.
    bool unchangedSince(qint64 generation) const { return m_started.load() == generation; }
    // The generation of a read that ran between reading `before` (finished()) and now; -1 when a commit overlapped.
    qint64 generationOfRead(qint64 before) const { return unchangedSince(before) ? before : -1; }

    // What the commits after `since` up to `upTo` touched, oldest first; none when some are no longer kept.
    std::optional<std::vector<std::shared_ptr<const TouchedSets>>> touchedBetween(qint64 since, qint64 upTo) const;

private:
    static constexpr size_t kKept = 256;
    std::atomic<qint64> m_started{0};
    std::atomic<qint64> m_finished{0};
    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<const TouchedSets>> m_recent; // the last kKept commits, the newest at the back
};

} // namespace PhotosInternal
