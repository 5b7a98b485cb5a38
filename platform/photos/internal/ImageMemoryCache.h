#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <mutex>
#include <optional>

namespace PhotosInternal {

// Decoded images by key, least recently used first out once their bytes exceed the limit. Safe from any thread.
class ImageMemoryCache {
public:
    explicit ImageMemoryCache(qint64 limitBytes) : m_limit(limitBytes) { }

    std::optional<QImage> find(const QString& key);
    void insert(const QString& key, const QImage& image);
    void remove(const QString& key);
    void removeWithPrefix(const QString& prefix);
    void clear();
    void setLimit(qint64 bytes);
    qint64 limit() const;
    qint64 cost() const;

private:
    void trim(); // with m_mutex held
    struct Entry {
        QString key;
        QImage image;
        qint64 cost;
    };
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recent first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_limit;
    qint64 m_cost = 0;
};

} // namespace PhotosInternal
