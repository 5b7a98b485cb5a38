#include "itemviews/list/PhotoListDrop.h"

#include <algorithm>

namespace PhotoListDrop {

bool accepts(Position position, int row, int rowCount, const std::set<int>& dragged)
{
    return position == Position::Above && !dragged.empty() && row >= 0 && row <= rowCount;
}

std::vector<std::pair<int, int>> rowMoves(const std::set<int>& dragged, int dropRow)
{
    std::vector<std::pair<int, int>> moves;
    int below = 0;
    int above = 0;
    for (int index : dragged) {
        if (index < dropRow) {
            moves.emplace_back(index + below, dropRow - 1);
            --below;
        } else {
            moves.emplace_back(index, dropRow + above);
            ++above;
        }
    }
    return moves;
}

int destination(const std::set<int>& dragged, int dropRow)
{
    return dropRow - int(std::count_if(dragged.begin(), dragged.end(), [&](int index) { return index < dropRow; }));
}

std::vector<int> orderAfter(int rowCount, const std::set<int>& dragged, int dropRow)
{
    std::vector<int> order(size_t(std::max(rowCount, 0)));
    for (int row = 0; row < rowCount; ++row)
        order[size_t(row)] = row;
    for (const auto& [from, to] : rowMoves(dragged, dropRow)) {
        if (from < 0 || from >= rowCount || to < 0 || to >= rowCount)
            continue;
        const int moved = order[size_t(from)];
        order.erase(order.begin() + from);
        order.insert(order.begin() + to, moved);
    }
    return order;
}

} // namespace PhotoListDrop
