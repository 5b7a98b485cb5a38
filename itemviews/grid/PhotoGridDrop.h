#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <set>

// The index arithmetic of reordering by drag and drop in the grid.
namespace PhotoGridDrop {

// Where the view proposes to drop: before the item at `index` (the item count: after the last), or on it.
struct Proposal {
    int index = 0;
    bool on = false;
};

// The drop position for a proposal, or none when the drop would change nothing. A drop on an item that has a
// successor becomes a drop before it, or before its successor when `location` lies right of the item's middle
// (`itemFrame` is the item's frame, none when unknown). A position just before, inside or just after the dragged
// block changes nothing.
std::optional<int> validate(Proposal proposal, int itemCount, const std::set<int>& dragged,
                            const std::optional<QRectF>& itemFrame, const QPointF& location);

} // namespace PhotoGridDrop
