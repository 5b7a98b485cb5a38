#pragma once

#include <set>

// Where a drag of the list's own rows may land to reorder it (the library works out where the photos go).
namespace PhotoListDrop {

// Where a drop lands between rows: above row `row` (the row count: below the last), or onto a row.
enum class Position { Above, On };

// Whether the list takes the drop: only its own rows, only above a row, only in a list with rows.
bool accepts(Position position, int row, int rowCount, const std::set<int>& dragged);

} // namespace PhotoListDrop
