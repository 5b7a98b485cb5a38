#pragma once

#include "platform/photos/PHFetchResultChangeDetails.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace PhotosInternal {
class ChangeData;
std::shared_ptr<const ChangeDetailsData> changeDetailsFor(const ChangeData& change, const std::shared_ptr<FetchResultData>& result);
std::shared_ptr<const PHObject> objectAfterChange(const ChangeData& change, const PHObject& object, bool* touched, bool* deleted);
} // namespace PhotosInternal

// One change of the library, as observers receive it. Details are worked out when asked for (the fetch is run
// again and compared by identifier) and kept for the next observer that asks.
class PHChange {
public:
    explicit PHChange(std::shared_ptr<PhotosInternal::ChangeData> data) : m_data(std::move(data)) { }

    // Details for any fetch result of the library still held; nullopt when the change left its members, their
    // order and their objects as they were.
    template <class T> std::optional<PHFetchResultChangeDetails<T>> changeDetails(const PHFetchResult<T>& result) const
    {
        if (result.isNull())
            return std::nullopt;
        auto data = PhotosInternal::changeDetailsFor(*m_data, result.data());
        if (!data)
            return std::nullopt;
        return PHFetchResultChangeDetails<T>(std::move(data));
    }

    // Details for one object; nullopt when the change did not touch it.
    template <class T> std::optional<PHObjectChangeDetails<T>> changeDetailsForObject(const std::shared_ptr<const T>& object) const
    {
        if (!object)
            return std::nullopt;
        bool touched = false;
        bool deleted = false;
        auto after = PhotosInternal::objectAfterChange(*m_data, *object, &touched, &deleted);
        if (!touched)
            return std::nullopt;
        return PHObjectChangeDetails<T>(object, std::static_pointer_cast<const T>(after), deleted);
    }

    // Uuids of the photos whose additional attributes (the title) were updated.
    QStringList updatedAssetAttributeUUIDs() const;

    const std::shared_ptr<PhotosInternal::ChangeData>& data() const { return m_data; }

private:
    std::shared_ptr<PhotosInternal::ChangeData> m_data;
};

// Receives library changes on the library's notification thread, never the main thread, with no library lock
// held. Register it with PHPhotoLibrary::registerChangeObserver; the library holds it weakly.
class PHPhotoLibraryChangeObserver {
public:
    virtual ~PHPhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const PHChange& change) = 0;
};
