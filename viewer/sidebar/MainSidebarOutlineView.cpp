/*
 * Configures a tree view for single-row selection and moves, and replaces parts of the stock
 * handling of menus, drags and drops. Menus come from a provider callback that works in viewport
 * coordinates. A drag carries the model's mime data for the current index. The drop side stays
 * with QTreeView, with the indicator flag switched around its calls.
 */
#include "viewer/sidebar/MainSidebarOutlineView.h"

#include "viewer/sidebar/MainSidebarRowDelegate.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

MainSidebarOutlineView::MainSidebarOutlineView(QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("MainSidebarOutlineView"));
    setFocusPolicy(Qt::NoFocus);
    setHeaderHidden(true);
    // Row heights differ by kind: the delegate asks for 150 pixels for a privacy row and 26 for
    // others.
    setUniformRowHeights(false);
    setIndentation(14);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    // The view does not take ownership of a delegate, so it is passed as the parent.
    setItemDelegate(new MainSidebarRowDelegate(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QMenu* MainSidebarOutlineView::menuForEvent(const QPoint& viewportPosition) const
{
    return m_menuProvider ? m_menuProvider(viewportPosition) : nullptr;
}

void MainSidebarOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    // The event position is relative to the widget and must be mapped to the viewport.
    if (QMenu* menu = menuForEvent(viewport()->mapFrom(this, event->pos())))
        menu->popup(event->globalPos());
    // Accepted even without a menu, so the event does not travel on to the parent widget.
    event->accept();
}

void MainSidebarOutlineView::startDrag(Qt::DropActions)
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(model()->flags(index) & Qt::ItemIsDragEnabled))
        return;
    QMimeData* data = model()->mimeData({index});
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag owns the mime data from here on.
    drag->setMimeData(data);
    drag->setPixmap(viewport()->grab(visualRect(index)));
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void MainSidebarOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    // The item view leaves the last indicator in place over a row that refuses the drop: draw none there.
    setDropIndicatorShown(true);
    QTreeView::dragMoveEvent(event);
    if (!event->isAccepted()) {
        setDropIndicatorShown(false);
        viewport()->update();
    }
}

void MainSidebarOutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    // A refusing row may have switched the indicator off; the next drag starts with it on.
    setDropIndicatorShown(true);
}

void MainSidebarOutlineView::dropEvent(QDropEvent* event)
{
    QTreeView::dropEvent(event);
    setDropIndicatorShown(true);
}
