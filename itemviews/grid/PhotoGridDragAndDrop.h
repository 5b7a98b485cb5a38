#pragma once

#include <QPoint>

#include <optional>
#include <set>

class PhotoGridCollectionView;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

// Dragging photos out of the grid, and reordering them by dropping them back within an album that allows it.
class PhotoGridDragAndDrop {
public:
    explicit PhotoGridDragAndDrop(PhotoGridCollectionView& view);

    void startDrag();
    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave(QDragLeaveEvent* event);
    void drop(QDropEvent* event);

    // The rows being dragged out of the view; empty when no drag runs from here.
    const std::set<int>& draggedRows() const { return m_draggedRows; }
    void setDraggedRows(const std::set<int>& rows) { m_draggedRows = rows; }
    // Where a drag over `point` (viewport coordinates) proposes to drop; none outside the rows or when refused.
    std::optional<int> validatedDropIndex(const QPoint& point) const;

private:
    bool acceptsDrag(const QDropEvent& event) const;

    PhotoGridCollectionView& m_view;
    std::set<int> m_draggedRows;
};
