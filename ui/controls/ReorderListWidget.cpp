/*
 * Runs a list's drag reorder without moving any rows itself. Starting a drag remembers the
 * selected rows, and the enter, move and drop handlers all pass through one acceptance test that
 * needs those rows. A drop turns the pointer position into an insertion row and emits it with the
 * remembered rows, leaving the change to whoever is connected.
 */
#include "ui/controls/ReorderListWidget.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

ReorderListWidget::ReorderListWidget(QString rowMimeType, QWidget* parent)
    : QListWidget(parent), m_rowMimeType(std::move(rowMimeType))
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

// The set yields the rows in ascending order, whatever order they were selected in.
std::set<int> ReorderListWidget::selectedRows() const
{
    std::set<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.insert(index.row());
    return rows;
}

int ReorderListWidget::dropRowAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    // Empty space counts as the end of the list.
    if (!index.isValid())
        return count();
    const QRect rect = visualRect(index);
    // The result is an insertion row from 0 to count(): for row 2 covering y 40 to 59 the centre
    // is 49, so y 45 gives 2 and y 49 gives 3.
    return position.y() < rect.center().y() ? index.row() : index.row() + 1;
}

std::unique_ptr<QMimeData> ReorderListWidget::rowData(const std::set<int>& rows) const
{
    auto data = std::make_unique<QMimeData>();
    // Each dragged row by its number; only this table reads it back, and the drop takes the rows it remembered.
    QStringList numbers;
    for (int row : rows)
        numbers.append(QString::number(row));
    data->setData(m_rowMimeType, numbers.join(QLatin1Char(',')).toUtf8());
    return data;
}

std::unique_ptr<QMimeData> ReorderListWidget::beginDragForTesting()
{
    m_draggedRows = selectedRows();
    m_dragIsSimulated = true;
    return rowData(m_draggedRows);
}

void ReorderListWidget::startDrag(Qt::DropActions)
{
    m_draggedRows = selectedRows();
    if (m_draggedRows.empty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(rowData(m_draggedRows).release());
    // exec() returns only when the drag has ended, so dropEvent runs before the clear below and
    // still finds the remembered rows.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    m_draggedRows.clear();
}

bool ReorderListWidget::acceptsDrag(const QDropEvent* event) const
{
    // A test's drag events come without the platform's drag, so without its source.
    return !m_draggedRows.empty() && (event->source() == this || m_dragIsSimulated)
        && event->possibleActions() == Qt::MoveAction
        && event->proposedAction() == Qt::MoveAction;
}

void ReorderListWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ReorderListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    // The base handler can leave the event ignored, so the acceptance has to come after it.
    QListWidget::dragMoveEvent(event);
    event->acceptProposedAction();
}

void ReorderListWidget::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    // A copy, so that the emitted rows stay the same even if the member changes while a slot runs.
    const std::set<int> rows = m_draggedRows;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const int dropRow = dropRowAt(event->position().toPoint());
#else
    const int dropRow = dropRowAt(event->pos());
#endif
    // The move is the owner's; the view must not move the rows a second time.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit rowsDropped(rows, dropRow);
}
