#pragma once

#include "platform/photos/PHObject.h"

// Stands for an object a change block creates, until the block has been applied: usable in the same block
// wherever an object of its kind is (adding a new keyword to photos, putting a new album into a folder). Its
// local identifier is the one the created object gets.
class PHObjectPlaceholder final : public PHObject {
public:
    PHObjectPlaceholder(QString localIdentifier, PHObjectKind kind, std::weak_ptr<PhotosInternal::LibraryCore> library)
        : PHObject(std::move(localIdentifier), 0, std::move(library)), m_kind(kind)
    {
    }
    PHObjectKind objectKind() const override { return m_kind; }

private:
    PHObjectKind m_kind;
};

using PHObjectPlaceholderPtr = std::shared_ptr<const PHObjectPlaceholder>;
