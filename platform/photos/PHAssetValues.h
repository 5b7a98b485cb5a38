#pragma once

#include "platform/photos/PHAssetSubset.h"

#include <memory>

namespace PhotosInternal {
class LibraryCore;
class RowValues;
}

// What some photos had before a change to many of them (their titles, or their locations), kept compactly for the
// change that gives it back (PHAssetChangeRequest::restoreValues): the rows and each one's value, stored once per
// distinct value. No photo object is made. Read on any thread.
class PHAssetValues {
public:
    enum class Kind { Title, Location };

    PHAssetValues() = default;
    // Internal: the library and the rows' values.
    PHAssetValues(Kind kind, std::shared_ptr<PhotosInternal::LibraryCore> core,
                  std::shared_ptr<const PhotosInternal::RowValues> values);

    Kind kind() const { return m_kind; }
    int count() const;
    bool isEmpty() const { return count() == 0; }
    // The photos.
    PHAssetSubset assets() const;
    // Internal.
    const std::shared_ptr<const PhotosInternal::RowValues>& values() const { return m_values; }

private:
    Kind m_kind = Kind::Title;
    std::shared_ptr<PhotosInternal::LibraryCore> m_core;
    std::shared_ptr<const PhotosInternal::RowValues> m_values;
};
