#pragma once

#include <QListView>

// The list view that the thumbnail grid is built on. It can redraw the items in sight without resetting the scroll
// position or the selection.
class MVBCollectionView : public QListView {
    Q_OBJECT
public:
    explicit MVBCollectionView(QWidget* parent = nullptr);

    void reloadVisibleItems();
    // The first and last rows in sight; invalid indexes when none is.
    std::pair<QModelIndex, QModelIndex> visibleRange() const;
};
