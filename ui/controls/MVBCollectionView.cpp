#include "ui/controls/MVBCollectionView.h"

MVBCollectionView::MVBCollectionView(QWidget* parent)
    : QAbstractItemView(parent)
{
}

// Rows are laid out in reading order, so the rows in sight follow one another from the first one under the top edge.
std::pair<QModelIndex, QModelIndex> MVBCollectionView::visibleRange() const
{
    if (!model())
        return {};
    const int rows = model()->rowCount(rootIndex());
    const QRect sight = viewport()->rect();
    const QModelIndex top = indexAt(sight.topLeft());
    QModelIndex first;
    QModelIndex last;
    for (int row = top.isValid() ? top.row() : 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect rect = visualRect(index);
        if (rect.top() > sight.bottom())
            break;
        if (isIndexHidden(index) || !rect.intersects(sight))
            continue;
        if (!first.isValid())
            first = index;
        last = index;
    }
    return {first, last};
}

void MVBCollectionView::reloadVisibleItems()
{
    const auto [first, last] = visibleRange();
    if (!first.isValid())
        return;
    dataChanged(first, last);
}
