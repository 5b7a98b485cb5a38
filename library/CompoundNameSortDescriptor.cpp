/*
 * Orders two photos by picking one name for each and comparing both names in a single Unicode form
 * by code units, so the result does not depend on the user's locale.
 */
#include "library/CompoundNameSortDescriptor.h"

#include "platform/photos/PHAsset.h"

namespace {

std::optional<QString> nameOf(const PHAsset& asset)
{
    // Only an absent title falls back to the file name; a title that is present but empty is still
    // used as the name.
    if (auto title = asset.title())
        return title;
    return asset.originalFilename();
}

} // namespace

ComparisonResult CompoundNameSortDescriptor::compare(const PHAsset* left, const PHAsset* right) const
{
    if (!left || !right)
        return ComparisonResult::OrderedSame;
    const std::optional<QString> leftName = nameOf(*left);
    const std::optional<QString> rightName = nameOf(*right);
    if (leftName) {
        if (!rightName)
            return ComparisonResult::OrderedDescending;
        // Canonically equal spellings (composed or decomposed accents) are the same name.
        const int order = leftName->normalized(QString::NormalizationForm_C)
                              .compare(rightName->normalized(QString::NormalizationForm_C), Qt::CaseSensitive);
        // QString's compare promises only the sign of its result, so the sign is what gets mapped.
        return order < 0 ? ComparisonResult::OrderedAscending
            : order > 0  ? ComparisonResult::OrderedDescending
                         : ComparisonResult::OrderedSame;
    }
    return rightName ? ComparisonResult::OrderedAscending : ComparisonResult::OrderedSame;
}
