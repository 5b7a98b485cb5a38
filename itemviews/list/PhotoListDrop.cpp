/*
 * Tests a drop target by its numbers alone; row may equal rowCount, the end.
 */
#include "itemviews/list/PhotoListDrop.h"

namespace PhotoListDrop {

bool accepts(Position position, int row, int rowCount, const std::set<int>& dragged)
{
    return position == Position::Above && !dragged.empty() && row >= 0 && row <= rowCount;
}

} // namespace PhotoListDrop
