/*
 * Full chunks pass from m_filling to m_full, and the taker's giveBack puts them in m_spare for
 * startChunk to refill. One mutex guards these hand-overs, and one condition variable serves both
 * waiting sides. Each chunk taken must be given back, or a bounded writer stops at the in-flight
 * limit.
 */
#include "geotagging/GPXParserEventQueue.h"

#include <algorithm>

void GPXParserEventQueue::startChunk(std::size_t bytes)
{
    std::unique_lock lock(m_mutex);
    if (m_filling.size > 0) {
        m_full.push_back(std::move(m_filling));
        ++m_inFlight;
        // A taker that ran out is woken for several chunks at once: waking a thread costs as much as reading a
        // few chunks.
        if (m_full.size() >= chunksPerWake)
            m_changed.notify_all();
    }
    // A moved-from chunk keeps its old size, so it is reset before close can see it.
    m_filling = Chunk();
    m_changed.wait(lock, [this] { return m_unbounded || m_inFlight < chunksInFlight; });
    if (bytes <= chunkSize && !m_spare.empty()) {
        m_filling = std::move(m_spare.back());
        m_spare.pop_back();
        m_filling.size = 0;
        return;
    }
    lock.unlock();
    const std::size_t capacity = std::max(chunkSize, bytes);
    m_filling.bytes = std::make_unique<char[]>(capacity);
    m_filling.capacity = capacity;
}

void GPXParserEventQueue::close()
{
    const std::lock_guard lock(m_mutex);
    if (m_filling.size > 0) {
        m_full.push_back(std::move(m_filling));
        ++m_inFlight;
    }
    m_filling = Chunk();
    m_closed = true;
    m_changed.notify_all();
}

bool GPXParserEventQueue::take(Chunk& chunk)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_full.empty() || m_closed; });
    // Chunks still queued at closing are delivered before the end is reported.
    if (m_full.empty())
        return false;
    chunk = std::move(m_full.front());
    m_full.pop_front();
    return true;
}

void GPXParserEventQueue::giveBack(Chunk&& chunk)
{
    const std::lock_guard lock(m_mutex);
    --m_inFlight;
    // An oversized chunk, made for one large record, is freed instead.
    if (chunk.capacity == chunkSize)
        m_spare.push_back(std::move(chunk));
    m_changed.notify_all();
}
