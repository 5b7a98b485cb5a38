/*
 * Runs a drag of the selected photos and handles the drag events that come back to the same view.
 * startDrag() fills m_draggedRows before the drag loop and empties it afterwards; acceptsDrag()
 * takes a non-empty set as the sign that the drag is the view's own. validatedDropIndex() turns
 * the pointer into a drop position, which dragMove() hands to the layout as the gap and drop()
 * passes on through reorderRequested(). No photo is moved here.
 */
#include "itemviews/grid/PhotoGridDragAndDrop.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridDrop.h"
#include "itemviews/grid/PhotoGridThumbnails.h"
#include "library/LibraryStrings.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kDragScrollMargin = 24;

} // namespace

PhotoGridDragAndDrop::PhotoGridDragAndDrop(PhotoGridCollectionView& view) : m_view(view) { }

void PhotoGridDragAndDrop::startDrag()
{
    if (!m_view.itemModel())
        return;
    const std::set<int> rows = m_view.selectedRows();
    if (rows.empty())
        return;
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(m_view.itemModel()->index(row));
    QMimeData* data = m_view.itemModel()->mimeData(indexes);
    if (!data)
        return;
    // On the heap because Qt deletes the drag object itself once the drag is over.
    auto* drag = new QDrag(&m_view);
    drag->setMimeData(data);
    // The current photo stands for the drag if it is selected, else the selected one with the
    // lowest row, as the set is ordered.
    const QModelIndex shown = m_view.currentIndex().isValid() && rows.count(m_view.currentIndex().row())
        ? m_view.currentIndex()
        : indexes.first();
    if (m_view.thumbnails()) {
        const QImage image =
            m_view.thumbnails()->thumbnail(shown.data(AssetCollectionItemModel::LocalIdentifierRole).toString()).image;
        if (!image.isNull())
            drag->setPixmap(QPixmap::fromImage(image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_draggedRows = rows;
    // The drag is on from its announcement: a target asked then finds its source.
    AssetDraggingSource::setCurrentDragView(&m_view);
    emit m_view.dragStarted(rows);
    // Blocks until the drag ends, while drag events over this view arrive in the methods below.
    // The clean-up after it also covers a cancelled drag.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    AssetDraggingSource::setCurrentDragView(nullptr);
    m_draggedRows.clear();
    if (m_view.gridLayout())
        m_view.gridLayout()->setDropTargetIndex(std::nullopt);
    // Sent last, so a listener finds the dragged rows and the gap already cleared.
    emit m_view.dragEnded();
}

bool PhotoGridDragAndDrop::acceptsDrag(const QDropEvent& event) const
{
    return !m_draggedRows.empty() && m_view.canReorder() && event.mimeData()
        && event.mimeData()->hasFormat(LibraryStrings::kAssetPasteboardType);
}

std::optional<int> PhotoGridDragAndDrop::validatedDropIndex(const QPoint& point) const
{
    if (!m_view.gridLayout() || !m_view.itemModel())
        return std::nullopt;
    const int count = m_view.gridLayout()->itemCount();
    const QPointF content(point.x(), m_view.contentY(point.y()));
    PhotoGridDrop::Proposal proposal;
    // indexAt() works on the frames without the drop gap, so opening the gap does not change the
    // answer for a pointer at rest.
    if (const std::optional<int> on = m_view.gridLayout()->indexAt(content)) {
        proposal = {*on, true};
    } else if (count > 0 && content.y() > m_view.gridLayout()->itemFrame(count - 1).bottom()) {
        proposal = {count, false};
    } else {
        // Between items: before the first item of the row whose middle lies right of the point.
        const int columns = m_view.gridLayout()->columnCount();
        const double pitch = m_view.gridLayout()->itemSize().height() + PhotoGridCollectionViewLayout::kLineSpacing;
        // An empty grid has no rows, so the upper limit is held at 0 to keep the clamp's range
        // valid.
        const int row = std::clamp(int((content.y() - PhotoGridCollectionViewLayout::kInsetTop) / pitch), 0,
                                   std::max(0, m_view.gridLayout()->rowCount() - 1));
        // With items 186 wide and gaps of 16, the middles lie at 96, 298 and so on, so in the
        // first row a point at x 200 stops at index 1. Right of all middles the result is the next
        // row's first index, or the item count at the end.
        int index = row * columns;
        while (index < std::min(count, (row + 1) * columns) &&
               m_view.gridLayout()->itemFrame(index).center().x() < content.x())
            ++index;
        proposal = {std::min(index, count), false};
    }
    const QRectF frame = m_view.gridLayout()->itemFrame(proposal.index);
    return PhotoGridDrop::validate(proposal, count, m_draggedRows,
                                   frame.isEmpty() ? std::nullopt : std::optional<QRectF>(frame), content);
}

void PhotoGridDragAndDrop::dragEnter(QDragEnterEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PhotoGridDragAndDrop::dragMove(QDragMoveEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    if (event->pos().y() < kDragScrollMargin)
        m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (event->pos().y() > m_view.viewport()->height() - kDragScrollMargin)
        m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Taken after the scroll step, since contentY() depends on the scroll position.
    const std::optional<int> index = validatedDropIndex(event->pos());
    // A refused position is passed on as none, which closes an open gap.
    m_view.gridLayout()->setDropTargetIndex(index);
    if (!index) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PhotoGridDragAndDrop::dragLeave(QDragLeaveEvent* event)
{
    if (m_view.gridLayout())
        m_view.gridLayout()->setDropTargetIndex(std::nullopt);
    event->accept();
}

void PhotoGridDragAndDrop::drop(QDropEvent* event)
{
    const std::optional<int> index = acceptsDrag(*event) ? validatedDropIndex(event->pos()) : std::nullopt;
    if (m_view.gridLayout())
        m_view.gridLayout()->setDropTargetIndex(std::nullopt);
    if (!index) {
        event->ignore();
        return;
    }
    // The index counts positions in the present order, with the dragged rows still in place.
    emit m_view.reorderRequested(m_draggedRows, *index);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
