#pragma once

#include "platform/photos/PHTypes.h"

#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace PhotosInternal {
class LibraryCore;
}

// Base of every library object. An object is an immutable snapshot of one row taken when it was fetched; a
// refetch gives a new object. Objects are equal and hashed by local identifier. Each object has a slot map where
// the application attaches its own values to that one object (they do not carry over to a refetched object); the
// slot map is safe from any thread.
class PHObject : public std::enable_shared_from_this<PHObject> {
public:
    virtual ~PHObject();
    PHObject(const PHObject&) = delete;
    PHObject& operator=(const PHObject&) = delete;

    const QString& localIdentifier() const { return m_localIdentifier; }
    virtual PHObjectKind objectKind() const = 0;

    bool isEqual(const PHObject& other) const { return m_localIdentifier == other.m_localIdentifier; }

    // Attached values. An absent key gives an empty std::any.
    std::any attachedValue(const std::string& key) const;
    void setAttachedValue(const std::string& key, std::any value) const;
    void removeAttachedValue(const std::string& key) const;
    // Returns the stored value, or stores and returns what `make` gives when none is stored (atomically).
    std::any attachedValue(const std::string& key, const std::function<std::any()>& make) const;

    // Internal: the row the snapshot was taken of (0 for a detached object) and the library it came from.
    qint64 rowId() const { return m_rowId; }
    std::shared_ptr<PhotosInternal::LibraryCore> libraryCore() const { return m_library.lock(); }

protected:
    PHObject(QString localIdentifier, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library);

private:
    QString m_localIdentifier;
    qint64 m_rowId = 0;
    std::weak_ptr<PhotosInternal::LibraryCore> m_library;
    mutable std::mutex m_attachedMutex;
    mutable std::unordered_map<std::string, std::any> m_attached;
};

using PHObjectPtr = std::shared_ptr<const PHObject>;

inline bool operator==(const PHObject& a, const PHObject& b) { return a.isEqual(b); }

// Hash and equality by local identifier, for containers keyed by objects.
struct PHObjectHash {
    size_t operator()(const std::shared_ptr<const PHObject>& object) const
    {
        return object ? size_t(::qHash(object->localIdentifier(), 0)) : 0;
    }
};
struct PHObjectEqual {
    bool operator()(const std::shared_ptr<const PHObject>& a, const std::shared_ptr<const PHObject>& b) const
    {
        if (!a || !b)
            return a == b;
        return a->isEqual(*b);
    }
};
