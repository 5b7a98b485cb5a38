#pragma once

#include "platform/photos/PHError.h"
#include "platform/photos/PHObject.h"

#include <functional>
#include <memory>
#include <vector>

namespace PhotosInternal {
class FetchResultData;
const PHError* fetchResultFailure(const FetchResultData* data); // null unless the fetch failed
}

// The ordered result of a fetch: a cheap handle (copies share one result; equal when they are the same result).
// Identifiers are found at once; objects are made when touched. A default-made result is null (no result).
// A fetch that could not be run (the database unreadable, a failing query) gives a failed result: empty, but
// telling so, so that "nothing found" is never confused with "could not look".
// The result remembers its query, so a change can tell what it did to it (PHChange::changeDetails).
template <class T> class PHFetchResult {
public:
    using ObjectPtr = std::shared_ptr<const T>;

    PHFetchResult() = default;
    explicit PHFetchResult(std::shared_ptr<PhotosInternal::FetchResultData> data) : m_data(std::move(data)) { }

    bool isNull() const { return !m_data; }
    bool isFailed() const { return PhotosInternal::fetchResultFailure(m_data.get()) != nullptr; }
    // Why the fetch failed; a null error for a result that did not fail.
    PHError error() const
    {
        const PHError* failure = PhotosInternal::fetchResultFailure(m_data.get());
        return failure ? *failure : PHError{};
    }
    int count() const;
    bool isEmpty() const { return count() == 0; }
    ObjectPtr objectAt(int index) const;
    ObjectPtr firstObject() const { return count() > 0 ? objectAt(0) : nullptr; }
    ObjectPtr lastObject() const { return count() > 0 ? objectAt(count() - 1) : nullptr; }
    // PHNotFound when absent. Constant time after the first call.
    int indexOf(const PHObject& object) const;
    int indexOf(const std::shared_ptr<const PHObject>& object) const { return object ? indexOf(*object) : PHNotFound; }
    bool contains(const PHObject& object) const { return indexOf(object) != PHNotFound; }
    // The position here of each of `other`'s objects, in `other`'s order (PHNotFound where absent). Objects of the
    // same library are found without being made.
    std::vector<int> indexesOf(const PHFetchResult& other) const;
    // Calls `block(object, index, stop)` in order until it sets stop.
    void enumerateObjects(const std::function<void(const ObjectPtr&, int, bool&)>& block) const;
    std::vector<ObjectPtr> allObjects() const;
    // Null for positions out of range. Makes only the objects asked for that are not made yet, in one read.
    std::vector<ObjectPtr> objectsAt(const std::vector<int>& indexes) const;

    const std::shared_ptr<PhotosInternal::FetchResultData>& data() const { return m_data; }
    friend bool operator==(const PHFetchResult& a, const PHFetchResult& b) { return a.m_data == b.m_data; }
    friend bool operator!=(const PHFetchResult& a, const PHFetchResult& b) { return a.m_data != b.m_data; }

    class Iterator {
    public:
        Iterator(const PHFetchResult* result, int index) : m_result(result), m_index(index) { }
        ObjectPtr operator*() const { return m_result->objectAt(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        const PHFetchResult* m_result;
        int m_index;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, count()); }

private:
    std::shared_ptr<PhotosInternal::FetchResultData> m_data;
};

// Untyped access, shared by every instantiation.
namespace PhotosInternal {
int fetchResultCount(const FetchResultData* data);
std::shared_ptr<const PHObject> fetchResultObjectAt(const FetchResultData* data, int index);
int fetchResultIndexOf(const FetchResultData* data, const PHObject& object);
std::vector<int> fetchResultIndexesOf(const FetchResultData* data, const FetchResultData* other);
std::vector<std::shared_ptr<const PHObject>> fetchResultObjectsAt(const FetchResultData* data,
                                                                  const std::vector<int>& indexes);
} // namespace PhotosInternal

template <class T> int PHFetchResult<T>::count() const { return PhotosInternal::fetchResultCount(m_data.get()); }

template <class T> typename PHFetchResult<T>::ObjectPtr PHFetchResult<T>::objectAt(int index) const
{
    return std::static_pointer_cast<const T>(PhotosInternal::fetchResultObjectAt(m_data.get(), index));
}

template <class T> int PHFetchResult<T>::indexOf(const PHObject& object) const
{
    return PhotosInternal::fetchResultIndexOf(m_data.get(), object);
}

template <class T>
void PHFetchResult<T>::enumerateObjects(const std::function<void(const ObjectPtr&, int, bool&)>& block) const
{
    const int n = count();
    bool stop = false;
    for (int i = 0; i < n && !stop; ++i)
        block(objectAt(i), i, stop);
}

template <class T> std::vector<typename PHFetchResult<T>::ObjectPtr> PHFetchResult<T>::allObjects() const
{
    std::vector<ObjectPtr> objects;
    const int n = count();
    objects.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        objects.push_back(objectAt(i));
    return objects;
}

template <class T>
std::vector<typename PHFetchResult<T>::ObjectPtr> PHFetchResult<T>::objectsAt(const std::vector<int>& indexes) const
{
    std::vector<ObjectPtr> objects;
    objects.reserve(indexes.size());
    for (auto& object : PhotosInternal::fetchResultObjectsAt(m_data.get(), indexes))
        objects.push_back(std::static_pointer_cast<const T>(std::move(object)));
    return objects;
}

template <class T> std::vector<int> PHFetchResult<T>::indexesOf(const PHFetchResult& other) const
{
    return PhotosInternal::fetchResultIndexesOf(m_data.get(), other.m_data.get());
}
