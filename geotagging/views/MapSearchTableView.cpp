/*
 * Moves the list's selection with the pointer and emits action on a left click or a plain Return.
 * Hover and click both ask shouldSelectRow first, and do nothing beyond the list's own handling
 * when it is unset. The signal carries no row; selectedRow() supplies it.
 */
#include "geotagging/views/MapSearchTableView.h"

#include "ui/controls/MapSearchScroller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

MapSearchTableView::MapSearchTableView(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("tableView"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // select nothing.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::NoFocus);
    // Only the knob shows over the results.
    setVerticalScrollBar(new MapSearchScroller(Qt::Vertical, this));
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            selectRow(-1);
    });
}

int MapSearchTableView::selectedRow() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void MapSearchTableView::selectRow(int row)
{
    if (!model() || !selectionModel())
        return;
    // With five rows, 0 to 4 select, while -1 and 5 both clear the selection.
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void MapSearchTableView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && shouldSelectRow && shouldSelectRow(index.row()))
        selectRow(index.row());
}

void MapSearchTableView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    selectRow(-1);
}

void MapSearchTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->pos());
    // The row under the pointer at release counts, even if the press was on another; a release
    // below the last row has no valid index and sends nothing.
    if (event->button() == Qt::LeftButton && index.isValid() && shouldSelectRow && shouldSelectRow(index.row()))
        emit action();
}

void MapSearchTableView::keyPressEvent(QKeyEvent* event)
{
    // Any modifier from Shift upwards, the keypad's included, leaves the key to the list's own handling.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Sent without asking shouldSelectRow, and also when nothing is selected, where
        // selectedRow() gives -1.
        emit action();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
