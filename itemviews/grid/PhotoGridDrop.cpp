/*
 * Turns a proposed drop into an insertion index from 0 to the item count, or none where a dragged
 * row borders that position.
 */
#include "itemviews/grid/PhotoGridDrop.h"

#include <algorithm>

namespace PhotoGridDrop {

std::optional<int> validate(Proposal proposal, int itemCount, const std::set<int>& dragged,
                            const std::optional<QRectF>& itemFrame, const QPointF& location)
{
    if (dragged.empty() || proposal.index < 0 || proposal.index > itemCount)
        return std::nullopt;
    int index = proposal.index;
    if (proposal.on && index + 1 < itemCount) {
        if (itemFrame && location.x() > itemFrame->x() + itemFrame->width() / 2)
            ++index;
    }
    // With rows 2 and 3 dragged, indexes 2, 3 and 4 are refused.
    if (dragged.count(index) || dragged.count(index - 1))
        return std::nullopt;
    return index;
}

} // namespace PhotoGridDrop
