#pragma once

#include "platform/photos/PHFetchOptions.h"

class PHAsset;

enum class ComparisonResult { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

// A sort descriptor that orders photos by name: the title, else the file name as imported. Names compare
// literally (case matters); a photo without a name comes before every named one. The key and the direction do not
// change the answer.
class CompoundNameSortDescriptor {
public:
    CompoundNameSortDescriptor() = default;
    explicit CompoundNameSortDescriptor(PHSortDescriptor descriptor) : m_descriptor(std::move(descriptor)) { }

    const PHSortDescriptor& descriptor() const { return m_descriptor; }
    // Null photos compare as the same.
    ComparisonResult compare(const PHAsset* left, const PHAsset* right) const;

private:
    PHSortDescriptor m_descriptor;
};
