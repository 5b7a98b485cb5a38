/*
 * Pairs a list ordered by last use with a hash from key to list position, so lookup, promotion and
 * eviction need no search. Public methods take the mutex, and m_cost stays equal to the summed
 * cost of the listed entries.
 */
#include "platform/photos/internal/ImageMemoryCache.h"

namespace PhotosInternal {

std::optional<QImage> ImageMemoryCache::find(const QString& key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return found.value()->image;
}

void ImageMemoryCache::insert(const QString& key, const QImage& image)
{
    std::lock_guard lock(m_mutex);
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        m_cost -= found.value()->cost;
        m_entries.erase(found.value());
        m_index.erase(found);
    }
    const qint64 cost = image.sizeInBytes();
    // Checked after the old entry is gone, so an oversized replacement leaves nothing stale under
    // its key, and it does not push out the others.
    if (cost > m_limit)
        return;
    m_entries.push_front({key, image, cost});
    m_index.insert(key, m_entries.begin());
    m_cost += cost;
    trim();
}

void ImageMemoryCache::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    m_cost -= found.value()->cost;
    m_entries.erase(found.value());
    m_index.erase(found);
}

void ImageMemoryCache::removeWithPrefix(const QString& prefix)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->key.startsWith(prefix)) {
            m_cost -= it->cost;
            // The key lives in the list node, so the index is updated before the node is erased.
            m_index.remove(it->key);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageMemoryCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_cost = 0;
}

void ImageMemoryCache::setLimit(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_limit = bytes;
    trim();
}

qint64 ImageMemoryCache::limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

qint64 ImageMemoryCache::cost() const
{
    std::lock_guard lock(m_mutex);
    return m_cost;
}

void ImageMemoryCache::trim()
{
    // With a limit of 100, entries of 60 and then 50 make 110, so the older one goes and 50
    // remain. A total equal to the limit stays.
    while (m_cost > m_limit && !m_entries.empty()) {
        m_cost -= m_entries.back().cost;
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}

} // namespace PhotosInternal
