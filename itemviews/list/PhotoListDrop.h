#pragma once

#include <set>
#include <utility>
#include <vector>

// The index arithmetic of reordering the list by dropping rows above a row.
namespace PhotoListDrop {

// Where a drop lands between rows: above row `row` (the row count: below the last), or onto a row.
enum class Position { Above, On };

// Whether the list takes the drop: only its own rows, only above a row, only in a list with rows.
bool accepts(Position position, int row, int rowCount, const std::set<int>& dragged);

// The table's row moves that put the dragged rows together above row `dropRow`, in their old relative order,
// as (from, to) steps applied one after the other.
std::vector<std::pair<int, int>> rowMoves(const std::set<int>& dragged, int dropRow);

// The library's destination: the position of the first moved photo once the moved photos are taken out.
int destination(const std::set<int>& dragged, int dropRow);

// The order after the moves, as old row numbers (what the table shows once they are applied).
std::vector<int> orderAfter(int rowCount, const std::set<int>& dragged, int dropRow);

} // namespace PhotoListDrop
