/*
 * Shows the photos as a vertically scrolling grid on top of Qt's item view. The layout object
 * supplies frames in content coordinates, the model the photos and the thumbnails object their
 * images; subtracting verticalOffset() turns content coordinates into viewport ones. Changes of
 * layout, model, thumbnails or width end in relayout(), which updates item count, width and scroll
 * range. paintEvent() draws the exposed cells and then reports all visible photos, which steers
 * the image requests. Keys, pointer, zoom and drag and drop go to helper objects, whose return
 * values decide whether the base class also sees the event.
 */
#include "itemviews/grid/PhotoGridCollectionView.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridDragAndDrop.h"
#include "itemviews/grid/PhotoGridItemDelegate.h"
#include "itemviews/grid/PhotoGridKeyInput.h"
#include "itemviews/grid/PhotoGridPointerInput.h"
#include "itemviews/grid/PhotoGridThumbnails.h"
#include "itemviews/grid/PhotoGridZoom.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

namespace G = PhotoGridCellGeometry;

} // namespace

PhotoGridCollectionView::PhotoGridCollectionView(QWidget* parent)
    : MVBCollectionView(parent), m_delegate(new PhotoGridItemDelegate(this)),
      m_keys(std::make_unique<PhotoGridKeyInput>(*this)), m_pointer(std::make_unique<PhotoGridPointerInput>(*this)),
      m_zoom(std::make_unique<PhotoGridZoom>(*this)), m_dragAndDrop(std::make_unique<PhotoGridDragAndDrop>(*this))
{
    setObjectName(QStringLiteral("collectionView"));
    setItemDelegate(m_delegate);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    // Moves must arrive without a button held, or the hovered row could not follow the mouse.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before painting, so paintEvent() has to fill the whole
    // exposed rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
}

// Defined here, where the helper classes are complete types, because unique_ptr needs that to
// delete them.
PhotoGridCollectionView::~PhotoGridCollectionView() = default;

const std::set<int>& PhotoGridCollectionView::draggedRows() const
{
    return m_dragAndDrop->draggedRows();
}

void PhotoGridCollectionView::setDraggedRowsForTesting(const std::set<int>& rows)
{
    m_dragAndDrop->setDraggedRows(rows);
}

std::optional<int> PhotoGridCollectionView::dropIndexAt(const QPoint& point) const
{
    return m_dragAndDrop->validatedDropIndex(point);
}

PhotoGridCollectionViewLayout* PhotoGridCollectionView::gridLayout() const
{
    return m_layout;
}

AssetCollectionItemModel* PhotoGridCollectionView::itemModel() const
{
    return m_model;
}

// The old layout is disconnected first, so its later changes no longer move this view. A null
// layout is allowed: relayout() then returns at once, and painting only fills the background.
void PhotoGridCollectionView::setGridLayout(PhotoGridCollectionViewLayout* layout)
{
    if (m_layout)
        disconnect(m_layout, nullptr, this, nullptr);
    m_layout = layout;
    if (layout)
        connect(layout, &PhotoGridCollectionViewLayout::layoutChanged, this, &PhotoGridCollectionView::relayout);
    relayout();
}

PhotoGridThumbnails* PhotoGridCollectionView::thumbnails() const
{
    return m_thumbnails;
}

void PhotoGridCollectionView::setThumbnails(PhotoGridThumbnails* thumbnails)
{
    if (m_thumbnails)
        disconnect(m_thumbnails, nullptr, this, nullptr);
    m_thumbnails = thumbnails;
    m_delegate->setThumbnails(thumbnails);
    if (thumbnails) {
        connect(thumbnails, &PhotoGridThumbnails::thumbnailArrived, this, &PhotoGridCollectionView::thumbnailArrived);
        // Images are scaled once, on arrival, to the picture they fill at the current item size.
        thumbnails->setDisplayBounds([this](QSizeF imageSize) {
            const QSizeF item = m_layout ? m_layout->itemSize() : QSizeF(50, 50);
            // The thumbnail area depends on the cell size alone, so an empty pixel size and
            // arbitrary flags do. For a 200 × 223 item, a 400 × 300 image gets 192 × 144.
            return G::pictureRect(G::cellParts(item, {}, true, false, false).imageView, imageSize).size();
        });
    }
    relayout();
}

// A model of another type still reaches the base class but leaves m_model null, which this class
// treats as an empty grid.
void PhotoGridCollectionView::setModel(QAbstractItemModel* model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = qobject_cast<AssetCollectionItemModel*>(model);
    // m_model has to be set by now, because the base class resets the view in this call and
    // reset() lays out from m_model.
    QAbstractItemView::setModel(model);
    if (m_model) {
        // Removal needs a connection because the base class only has a virtual for the moment
        // before it, when the model still holds the old rows. Insertions come through
        // rowsInserted().
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PhotoGridCollectionView::relayout);
        connect(m_model, &QAbstractItemModel::modelReset, this, &PhotoGridCollectionView::relayout);
    }
    relayout();
}

// Brings layout, thumbnails and scroll bar into line with the current model and viewport. The old
// item size, columns and offset are read before the layout is touched, since they tell whether the
// grid changed shape and which photo was on top.
void PhotoGridCollectionView::relayout()
{
    if (!m_layout)
        return;
    const QSizeF oldSize = m_layout->itemSize();
    const int oldColumns = m_layout->columnCount();
    const int oldOffset = verticalOffset();
    m_layout->setItemCount(m_model ? m_model->rowCount() : 0);
    m_layout->setBoundsWidth(viewport()->width());
    if (m_thumbnails)
        m_thumbnails->setItemSize(m_layout->itemSize(), devicePixelRatioF());
    // After a zoom the photo that was at the top of the view stays there.
    const bool reshaped = oldSize != m_layout->itemSize() || oldColumns != m_layout->columnCount();
    // The first item of the top row: with rows 250 apart, an offset of 600 and 4 columns,
    // floor(2.4) × 4 = 8. Without a change of shape -1 leaves the scroll position alone.
    const int anchor = reshaped
        ? int(std::floor(oldOffset / (oldSize.height() + PhotoGridCollectionViewLayout::kLineSpacing))) * oldColumns
        : -1;
    // The scroll range must be renewed before setValue() below, which would otherwise clamp the
    // anchor's position to the old range.
    updateGeometries();
    if (anchor > 0 && anchor < m_layout->itemCount())
        verticalScrollBar()->setValue(
            int(m_layout->itemFrame(anchor).top() - PhotoGridCollectionViewLayout::kInsetTop));
    // A new item size leaves every thumbnail in sight out of date: the cells in sight are drawn again (asking for
    // images at the new size), while the scroll position and the selection stay.
    if (reshaped)
        reloadVisibleItems();
    else
        viewport()->update();
}

void PhotoGridCollectionView::updateGeometries()
{
    if (m_layout) {
        // Qt also calls this method by itself, outside relayout(), so the width is set again
        // before the content height is read.
        m_layout->setBoundsWidth(viewport()->width());
        const int height = viewport()->height();
        QScrollBar* bar = verticalScrollBar();
        // Rounding up keeps the last fraction of a point reachable: a content height of 1000.4 in
        // a 600-high viewport gives a range of 0 to 401. Content shorter than the viewport gives 0
        // to 0.
        bar->setRange(0, std::max(0, int(std::ceil(m_layout->contentHeight())) - height));
        bar->setPageStep(height);
        bar->setSingleStep(std::max(20, int(m_layout->itemSize().height() / 3)));
    }
    QAbstractItemView::updateGeometries();
}

void PhotoGridCollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    relayout();
}

int PhotoGridCollectionView::horizontalOffset() const
{
    return 0;
}

int PhotoGridCollectionView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

// Normally the painted pixels are shifted and only the uncovered strip is painted. During a rubber
// band the whole viewport is painted again.
void PhotoGridCollectionView::scrollContentsBy(int, int dy)
{
    if (m_pointer->isRubberBanding())
        viewport()->update();
    else
        viewport()->scroll(0, dy);
}

bool PhotoGridCollectionView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

// In content coordinates, as the layout expects, not in viewport coordinates.
QRectF PhotoGridCollectionView::visibleRect() const
{
    return QRectF(0, verticalOffset(), viewport()->width(), viewport()->height());
}

std::optional<std::pair<int, int>> PhotoGridCollectionView::visibleRows() const
{
    return m_layout ? m_layout->indexRangeInRect(visibleRect()) : std::nullopt;
}

// Both ends are included. Without a layout, a model or a visible row, both indexes are invalid.
std::pair<QModelIndex, QModelIndex> PhotoGridCollectionView::visibleRange() const
{
    const auto rows = visibleRows();
    if (!rows || !m_model)
        return {};
    return {m_model->index(rows->first), m_model->index(rows->second)};
}

QRectF PhotoGridCollectionView::contentFrame(int row) const
{
    return m_layout ? m_layout->displayFrame(row) : QRectF();
}

QRect PhotoGridCollectionView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || !m_layout)
        return {};
    // Rounded outwards to whole pixels, so an update of this rectangle covers the cell's
    // fractional edges too.
    return contentFrame(index.row()).translated(0, -verticalOffset()).toAlignedRect();
}

// The targets may lie outside the scroll range, for instance for the first or last row; the scroll
// bar clamps them. Bottom positions are rounded up so that the lower edge is not cut off. With
// EnsureVisible the top edge is checked first.
void PhotoGridCollectionView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || !m_layout)
        return;
    const QRectF frame = m_layout->itemFrame(index.row());
    const QRectF visible = visibleRect();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(int(frame.top() - PhotoGridCollectionViewLayout::kInsetTop)); break;
    case PositionAtBottom:
        bar->setValue(int(std::ceil(frame.bottom() + PhotoGridCollectionViewLayout::kInsetBottom - visible.height())));
        break;
    case PositionAtCenter: bar->setValue(int(frame.center().y() - visible.height() / 2)); break;
    case EnsureVisible:
        // To the nearest edge, and only when the item is not wholly in view.
        if (frame.top() < visible.top())
            bar->setValue(int(frame.top() - PhotoGridCollectionViewLayout::kInsetTop));
        else if (frame.bottom() > visible.bottom())
            bar->setValue(
                int(std::ceil(frame.bottom() + PhotoGridCollectionViewLayout::kInsetBottom - visible.height())));
        break;
    }
}

void PhotoGridCollectionView::scrollToBeginningOfDocument()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void PhotoGridCollectionView::scrollToEndOfDocument()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void PhotoGridCollectionView::scrollToPoint(const QPointF& point)
{
    verticalScrollBar()->setValue(int(std::lround(point.y())));
}

QPointF PhotoGridCollectionView::scrollPosition() const
{
    return QPointF(0, verticalOffset());
}

// Finds the cell through the layout, then asks hitTest() whether the point touches something in
// it. An invalid index therefore means empty space even inside a cell, for example beside a narrow
// photo.
QModelIndex PhotoGridCollectionView::indexAt(const QPoint& point) const
{
    if (!m_layout || !m_model)
        return {};
    const QPointF content(point.x(), contentY(point.y()));
    const std::optional<int> row = m_layout->indexAt(content);
    if (!row)
        return {};
    const QModelIndex index = m_model->index(*row);
    const QRectF frame = m_layout->itemFrame(*row);
    const G::Parts parts = m_delegate->cellParts(index, frame.size());
    // A photo without a loaded image gives a null QImage, for which hitTest() accepts the whole
    // thumbnail area, so it can be clicked before its picture arrives.
    const QImage image = m_thumbnails
        ? m_thumbnails->thumbnail(index.data(AssetCollectionItemModel::LocalIdentifierRole).toString()).image
        : QImage();
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // Transparent parts of an unselected thumbnail and the cell's own background let the click through.
    if (G::hitTest(parts, content - frame.topLeft(), selected, image) == G::Hit::None)
        return {};
    return index;
}

// Without a current photo, any cursor key goes to the first one. Left and right step through the
// reading order by item, up and down by grid row. Where the layout finds no neighbour, and for
// actions not listed here, the current photo stays.
QModelIndex PhotoGridCollectionView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (!m_model || !m_layout || m_model->rowCount() == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(0);
    std::optional<int> next;
    switch (cursorAction) {
    case MoveLeft:
    case MovePrevious: next = m_layout->nextIndex(current.row(), -1, 0); break;
    case MoveRight:
    case MoveNext: next = m_layout->nextIndex(current.row(), 1, 0); break;
    case MoveUp: next = m_layout->nextIndex(current.row(), 0, -1); break;
    case MoveDown: next = m_layout->nextIndex(current.row(), 0, 1); break;
    default: break;
    }
    return next ? m_model->index(*next) : current;
}

void PhotoGridCollectionView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!m_layout || !m_model || !selectionModel())
        return;
    // The item view gives a click, and an extension from the anchor (Shift with a click or an arrow), as a rectangle
    // from the anchor's cell to the target's. Extending takes every photo between the two in reading order; only a
    // band dragged from empty space takes the photos it covers.
    if (!m_pointer->isRubberBanding()) {
        // The rectangle must not be normalized before this: left and top belong to the anchor,
        // right and bottom to the target, even when the target lies before it. Anchor 7 and target
        // 2 become the range 2 to 7 through minmax.
        const std::optional<int> anchor = m_layout->indexAt(QPointF(rect.left(), contentY(rect.top())));
        const std::optional<int> target = m_layout->indexAt(QPointF(rect.right(), contentY(rect.bottom())));
        if (anchor && target) {
            const auto [first, last] = std::minmax(*anchor, *target);
            selectionModel()->select(QItemSelection(m_model->index(first), m_model->index(last)), command);
            return;
        }
    }
    // Reached for a rubber band, and also when either corner misses a cell. The band is moved into
    // content coordinates, where the layout's frames are.
    const QRectF band = QRectF(rect.normalized()).translated(0, verticalOffset());
    QItemSelection selection;
    // The added point matters for a band without height, because QRectF::intersects() is false for
    // an empty rectangle. The cell test below widens the band both ways for the same reason.
    if (const auto range = m_layout->indexRangeInRect(band.adjusted(0, 0, 0, 1))) {
        const int columns = m_layout->columnCount();
        // Takes one stride of columns at a time and adds at most one range for each. With 4
        // columns and a band over the middle two of the first two rows, the ranges are 1 to 2 and
        // 5 to 6, so photos at the sides stay out. The loop needs a column count of at least 1 to
        // advance.
        for (int rowStart = range->first; rowStart <= range->second; rowStart += columns) {
            int first = -1;
            int last = -1;
            for (int i = rowStart; i < std::min(rowStart + columns, range->second + 1); ++i) {
                if (!m_layout->itemFrame(i).intersects(band.adjusted(0, 0, 1, 1)))
                    continue;
                if (first < 0)
                    first = i;
                last = i;
            }
            if (first >= 0)
                selection.append(QItemSelectionRange(m_model->index(first), m_model->index(last)));
        }
    }
    // An empty selection is passed on as well: with a clearing command, a band over no photo
    // deselects everything.
    selectionModel()->select(selection, command);
}

// Gives the whole viewport instead of adding up the cells, in line with selectionChanged(), which
// repaints everything anyway.
QRegion PhotoGridCollectionView::visualRegionForSelection(const QItemSelection&) const
{
    return QRegion(viewport()->rect());
}

void PhotoGridCollectionView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    viewport()->update();
}

std::set<int> PhotoGridCollectionView::selectedRows() const
{
    return AssetCollectionItemModel::selectedRows(selectionModel());
}

// Works with two ranges: the exposed rows are drawn, while all visible rows are prefetched and
// reported to the thumbnails. After a scroll only a strip may be exposed, and reporting just that
// would leave out photos still on screen.
void PhotoGridCollectionView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    // Rebuilt in each paint, so that thumbnailArrived() looks up the rows of the latest paint.
    m_paintedRows.clear();
    if (!m_layout || !m_model)
        return;
    const int offset = verticalOffset();
    const QRectF exposed = QRectF(event->rect()).translated(0, offset);
    const auto visible = visibleRows();
    if (visible) {
        // Covers all visible rows before the loop reads any of them.
        m_model->prefetch(visible->first, visible->second);
        const auto range = m_layout->indexRangeInRect(exposed);
        if (range) {
            QItemSelectionModel* selection = selectionModel();
            for (int row = range->first; row <= range->second; ++row) {
                const QRectF frame = m_layout->displayFrame(row);
                // The range runs in reading order, so it can include cells to the left or right of
                // a narrow exposed rectangle.
                if (!frame.intersects(exposed))
                    continue;
                const QModelIndex index = m_model->index(row);
                PhotoGridItemDelegate::Cell cell;
                cell.frame = frame.translated(0, -offset);
                cell.selected = selection && selection->isSelected(index);
                cell.hovered = row == m_pointer->hoveredRow();
                m_delegate->paintCell(painter, cell, index);
            }
        }
    }
    if (m_pointer->isRubberBanding() && !m_pointer->rubberBand().isEmpty()) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(40);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(fill);
        // The band is kept in content coordinates, hence the shift by the scroll offset. It is
        // drawn after the cells to lie on top of them.
        painter.drawRect(m_pointer->rubberBand().translated(0, -offset));
    }
    painter.end();

    // What is on screen now decides which thumbnails are asked for and which requests stop.
    std::vector<PHAssetPtr> shown;
    if (visible) {
        shown.reserve(size_t(visible->second - visible->first + 1));
        for (int row = visible->first; row <= visible->second; ++row) {
            if (PHAssetPtr asset = m_model->asset(row)) {
                // The identifier must be read before the asset is moved into the list on the next
                // line.
                m_paintedRows.insert(asset->localIdentifier(), row);
                shown.push_back(std::move(asset));
            }
        }
    }
    // Also called with an empty list when no row is visible, so the thumbnails learn that nothing
    // is on screen.
    if (m_thumbnails)
        m_thumbnails->updateVisible(shown);
}

// Repaints the one cell that showed this photo. An identifier missing from the last paint needs
// nothing, since its cell gets its image when it is next painted.
void PhotoGridCollectionView::thumbnailArrived(const QString& localIdentifier)
{
    const auto found = m_paintedRows.constFind(localIdentifier);
    if (found != m_paintedRows.constEnd() && m_model)
        viewport()->update(visualRect(m_model->index(*found)));
}

void PhotoGridCollectionView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Only now does the model's row count include the new rows, which the layout takes over here.
    relayout();
}

void PhotoGridCollectionView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // A remembered row number would mean a different photo once the rows before it are gone. The
    // layout itself follows later, on rowsRemoved.
    m_pointer->forgetHoveredRow();
}

void PhotoGridCollectionView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>& roles)
{
    // Only rows on screen need painting again; the base class would walk every changed index.
    Q_UNUSED(roles);
    const auto visible = visibleRows();
    if (!visible || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // Leaves when the changed and visible rows do not overlap: with rows 20 to 39 in view, a
    // change to rows 0 to 19 paints nothing.
    if (bottomRight.row() < visible->first || topLeft.row() > visible->second)
        return;
    viewport()->update();
}

// The hovered row is dropped before the new layout, as row numbers from before the reset no longer
// stand for the same photos.
void PhotoGridCollectionView::reset()
{
    QAbstractItemView::reset();
    m_pointer->forgetHoveredRow();
    relayout();
}

// Here true means that the helper has used the key, and the base class sees only what is left.
void PhotoGridCollectionView::keyPressEvent(QKeyEvent* event)
{
    if (!m_keys->keyPress(event))
        QAbstractItemView::keyPressEvent(event);
}

void PhotoGridCollectionView::keyboardSearch(const QString& search)
{
    m_keys->keyboardSearch(search);
}

// The reverse of the key helper: true from press(), move() or release() asks for the base class to
// handle the event too, which gives Qt's own selection and drag start.
void PhotoGridCollectionView::mousePressEvent(QMouseEvent* event)
{
    if (m_pointer->press(event))
        QAbstractItemView::mousePressEvent(event);
}

void PhotoGridCollectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pointer->move(event))
        QAbstractItemView::mouseMoveEvent(event);
}

void PhotoGridCollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pointer->release(event))
        QAbstractItemView::mouseReleaseEvent(event);
}

// The base class is left out, so a double click does not trigger its own double-click handling.
void PhotoGridCollectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pointer->doubleClick(event);
}

void PhotoGridCollectionView::leaveEvent(QEvent* event)
{
    m_pointer->leave();
    QAbstractItemView::leaveEvent(event);
}

void PhotoGridCollectionView::wheelEvent(QWheelEvent* event)
{
    if (!m_zoom->wheel(event))
        QAbstractItemView::wheelEvent(event);
}

// Native gestures arrive at the viewport and have no handler of their own in the item view, so
// they are picked out here. One that the zoom helper declines goes on to the base class.
bool PhotoGridCollectionView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && m_zoom->nativeGesture(event))
        return true;
    return QAbstractItemView::viewportEvent(event);
}

void PhotoGridCollectionView::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(event->globalPos());
    // Accepting keeps the event from travelling on to the parent widget, which could open a second
    // menu.
    event->accept();
}

// No value means that no drag from this grid is under way or that there is no model, which differs
// from an empty list.
std::optional<AssetList> PhotoGridCollectionView::draggedAssets() const
{
    if (draggedRows().empty() || !m_model)
        return std::nullopt;
    return m_model->assets(draggedRows());
}

// Collects the rows first and selects them in one call, so the old selection is replaced in a
// single change instead of one per photo.
void PhotoGridCollectionView::selectDraggedAssets()
{
    if (draggedRows().empty() || !m_model || !selectionModel())
        return;
    QItemSelection selection;
    for (int row : draggedRows())
        selection.select(m_model->index(row), m_model->index(row));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The base class is not called, because after a move its version would remove or clear the dragged
// items in the model by itself. The offered actions are ignored here.
void PhotoGridCollectionView::startDrag(Qt::DropActions)
{
    m_dragAndDrop->startDrag();
}

void PhotoGridCollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragAndDrop->dragEnter(event);
}

void PhotoGridCollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    m_dragAndDrop->dragMove(event);
}

void PhotoGridCollectionView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dragAndDrop->dragLeave(event);
}

// Like the other drag events, this goes only to the helper, so Qt's own drop into the model does
// not run.
void PhotoGridCollectionView::dropEvent(QDropEvent* event)
{
    m_dragAndDrop->drop(event);
}
