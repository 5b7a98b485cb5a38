/*
 * Stores the identity an object is built with and serves its attached values from a map guarded by
 * one mutex. The methods are const because the map and mutex are mutable: attaching a value leaves
 * the snapshot itself unchanged.
 */
#include "platform/photos/PHObject.h"

PHObject::PHObject(QString localIdentifier, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library)
    : m_localIdentifier(std::move(localIdentifier)), m_rowId(rowId), m_library(std::move(library))
{
}

PHObject::~PHObject() = default;

std::any PHObject::attachedValue(const std::string& key) const
{
    std::lock_guard lock(m_attachedMutex);
    auto found = m_attached.find(key);
    return found == m_attached.end() ? std::any() : found->second;
}

void PHObject::setAttachedValue(const std::string& key, std::any value) const
{
    std::lock_guard lock(m_attachedMutex);
    // An empty value erases the key, so the overload with `make` will make a value for it again.
    if (!value.has_value())
        m_attached.erase(key);
    else
        m_attached[key] = std::move(value);
}

void PHObject::removeAttachedValue(const std::string& key) const
{
    std::lock_guard lock(m_attachedMutex);
    m_attached.erase(key);
}

std::any PHObject::attachedValue(const std::string& key, const std::function<std::any()>& make) const
{
    {
        std::lock_guard lock(m_attachedMutex);
        auto found = m_attached.find(key);
        if (found != m_attached.end())
            return found->second;
    }
    // Made outside the lock: `make` may read the library. A concurrent first read may make it twice; the first
    // stored value wins and both are equal.
    std::any made = make();
    std::lock_guard lock(m_attachedMutex);
    // An empty result from `make` is stored too; the key then counts as present and `make` is not
    // called for it again.
    auto [slot, inserted] = m_attached.emplace(key, std::move(made));
    return slot->second;
}
