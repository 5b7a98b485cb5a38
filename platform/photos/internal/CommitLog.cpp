#include "platform/photos/internal/CommitLog.h"

namespace PhotosInternal {

void CommitLog::end(TouchedSets touched)
{
    auto entry = std::make_shared<const TouchedSets>(std::move(touched));
    std::lock_guard lock(m_mutex);
    m_recent.push_back(std::move(entry));
    if (m_recent.size() > kKept)
        m_recent.pop_front();
    // Published under the lock, so a reader that sees the count finds its entry. Counting ends (not copying the
    // begins) keeps one entry per generation even when commits from two threads overlap.
    m_finished.store(m_finished.load() + 1);
}

std::optional<std::vector<std::shared_ptr<const TouchedSets>>> CommitLog::touchedBetween(qint64 since, qint64 upTo) const
{
    if (since < 0 || upTo < since)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const qint64 newest = m_finished.load();
    const qint64 oldestKept = newest - qint64(m_recent.size()) + 1;
    if (upTo > newest || since + 1 < oldestKept)
        return std::nullopt;
    std::vector<std::shared_ptr<const TouchedSets>> entries;
    for (qint64 generation = since + 1; generation <= upTo; ++generation)
        entries.push_back(m_recent[size_t(generation - oldestKept)]);
    return entries;
}

} // namespace PhotosInternal
