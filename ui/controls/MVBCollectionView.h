#pragma once

#include <QAbstractItemView>

#include <utility>

// The item view the thumbnail grid is built on. It can reload the items in sight (their data is read and drawn
// again) without resetting the scroll position or the selection.
class MVBCollectionView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit MVBCollectionView(QWidget* parent = nullptr);

    void reloadVisibleItems();
    // The first and last rows in sight; invalid indexes when none is. A view that knows its layout answers faster.
    virtual std::pair<QModelIndex, QModelIndex> visibleRange() const;
};
