/*
 * Shows the asset model as a table of equally high rows and handles its keys, title search,
 * context menu and reordering by drag. Edits are not made here: signals ask for removal, a new
 * order or the single view. startDrag fills m_draggedRows before the drag runs and clears it
 * afterwards; the drag and drop handlers read it to recognise the list's own rows, and the
 * indicator row they set is drawn by paintEvent. Whatever may change the rows on screen emits
 * visibleRowsMayHaveChanged, and visibleRows gives the range.
 */
#include "itemviews/list/PhotoListTableView.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/list/PhotoListItemDelegate.h"

#include "library/LibraryStrings.h"

#include <QApplication>
#include <QPointer>
#include <QDateTime>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace {

using Model = AssetCollectionItemModel;

// Leaves out the keypad flag, which macOS sets on arrow keys, so that a plain arrow still counts
// as having no modifier.
const Qt::KeyboardModifiers kModifierKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr int kDragImageRows = 4;
constexpr int kDragImageSide = 64;

} // namespace

PhotoListTableView::PhotoListTableView(QWidget* parent) : QTableView(parent), m_delegate(new PhotoListItemDelegate(this))
{
    setObjectName(QStringLiteral("PhotoListTableView"));
    // The view does not take ownership of a delegate set this way; the parent passed in the
    // initialiser is what deletes it.
    setItemDelegate(m_delegate);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setMouseTracking(true);
    verticalHeader()->hide();
    // Every row has the same height, so the table never measures rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Has to be the height the delegate's sizeHint gives, as rows are not sized to their contents.
    verticalHeader()->setDefaultSectionSize(PhotoListItemDelegate::kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setMinimumSectionSize(24);
}

void PhotoListTableView::setItemModel(AssetCollectionItemModel* model)
{
    m_model = model;
    setModel(model);
    // The header has sections only once the model is set, so modes and widths come after setModel.
    // The stretched place column takes the width the others leave.
    QHeaderView* header = horizontalHeader();
    const struct {
        int column;
        int width;
        QHeaderView::ResizeMode mode;
    } columns[] = {
        {Model::PhotoColumn, 72, QHeaderView::Fixed},     {Model::TitleColumn, 200, QHeaderView::Interactive},
        {Model::DateColumn, 190, QHeaderView::Interactive}, {Model::RatingColumn, 120, QHeaderView::Fixed},
        {Model::KeywordsColumn, 220, QHeaderView::Interactive}, {Model::PlaceColumn, 200, QHeaderView::Stretch},
        {Model::LocationColumn, 32, QHeaderView::Fixed},
    };
    for (const auto& column : columns) {
        header->setSectionResizeMode(column.column, column.mode);
        header->resizeSection(column.column, column.width);
    }
    // Rows can come, go or change places on screen without any scrolling, so these model signals
    // are passed on as well.
    auto changed = [this] { emit visibleRowsMayHaveChanged(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(header, &QHeaderView::sectionResized, this, changed);
}

std::set<int> PhotoListTableView::selectedRows() const
{
    return AssetCollectionItemModel::selectedRows(selectionModel());
}

void PhotoListTableView::selectRows(const std::set<int>& rows)
{
    if (!m_model || !selectionModel())
        return;
    QItemSelection selection;
    const int count = m_model->rowCount();
    // Neighbouring rows become one range: {2, 3, 4, 7} gives 2 to 4 and 7. With six rows, the 7
    // has its end cut to 5, falls behind its start and is dropped. The inner loop moves the
    // iterator on, so the outer one has no step.
    for (auto it = rows.begin(); it != rows.end();) {
        int first = *it;
        int last = first;
        for (++it; it != rows.end() && *it == last + 1; ++it)
            last = *it;
        first = std::max(first, 0);
        last = std::min(last, count - 1);
        if (first <= last)
            selection.select(m_model->index(first, 0), m_model->index(last, Model::ColumnCount - 1));
    }
    // An empty set, or one with no valid row, clears the selection and leaves the current index
    // alone.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The current row follows without scrolling: selecting a row does not move the view by itself.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    // The lowest selected row becomes current, which is where keyboardSearch starts from. NoUpdate
    // keeps this from changing the selection just made.
    if (!selection.isEmpty())
        selectionModel()->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

void PhotoListTableView::selectPreviousRow()
{
    const int count = m_model ? m_model->rowCount() : 0;
    const std::set<int> rows = selectedRows();
    // From {5, 8} this goes to 4, and row 0 stays at 0. With nothing selected it starts at the
    // last row; in an empty list that is -1, which the check below stops.
    const int target = rows.empty() ? count - 1 : std::max(*rows.begin() - 1, 0);
    if (target >= 0 && target < count)
        selectRows({target});
}

void PhotoListTableView::selectNextRow()
{
    const int count = m_model ? m_model->rowCount() : 0;
    const std::set<int> rows = selectedRows();
    // From {5, 8} this goes to 9, and the last row stays selected at the end. With nothing
    // selected it starts at row 0, which the check rejects in an empty list.
    const int target = rows.empty() ? 0 : std::min(*rows.rbegin() + 1, count - 1);
    if (target >= 0 && target < count)
        selectRows({target});
}

std::optional<std::pair<int, int>> PhotoListTableView::visibleRows() const
{
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0 || viewport()->height() <= 0)
        return std::nullopt;
    const int first = rowAt(0);
    if (first < 0)
        return std::nullopt;
    // rowAt gives -1 below the last row. In a viewport 230 high with 50 high rows, unscrolled, the
    // last is row 4; if the list has only three rows, it is row 2. Partly visible rows count.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = count - 1;
    return std::make_pair(first, last);
}

void PhotoListTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // A change of rows off screen costs no repaint.
    const std::optional<std::pair<int, int>> shown = visibleRows();
    // With rows 10 to 20 shown, a change of 15 to 40 goes through, since the ranges overlap. When
    // no range is known, the base class gets the change too.
    if (shown && (bottomRight.row() < shown->first || topLeft.row() > shown->second))
        return;
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

// The order of the tests decides who gets a key. Plain arrows come before the hot keys, so no hot
// key can claim them; hot keys come before Space, Delete and the base class, which would take a
// letter for the title search.
void PhotoListTableView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kModifierKeys;
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        if (key == Qt::Key_Right)
            selectNextRow();
        else
            selectPreviousRow();
        event->accept();
        return;
    }
    if (modifiers == Qt::NoModifier && m_isHotKey && m_isHotKey(*event)) {
        // Up to the window, whose key-down chain applies the keyword.
        event->ignore();
        return;
    }
    // Accepted even with nothing selected, so Space never reaches the base class, where it would
    // act on the selection.
    if (key == Qt::Key_Space) {
        if (const std::optional<int> first = AssetCollectionItemModel::firstSelectedRow(selectionModel()))
            emit showSingleRequested(*first);
        event->accept();
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        emit removeAssetsRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void PhotoListTableView::keyboardSearch(const QString& search)
{
    // Keys typed in quick succession extend one search, over the titles without reading every row.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // "s" and "u" typed quickly search for "su"; after a longer pause the "u" starts a new search.
    if (now - m_lastTypedAt > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_lastTypedAt = now;
    m_typed += search;
    if (!m_model)
        return;
    const int start = currentIndex().isValid() ? currentIndex().row() : 0;
    // A match far away is found off the main thread and selected when the titles have been read.
    QPointer<PhotoListTableView> self(this);
    AssetCollectionItemModel* model = m_model;
    m_model->findRowForTitlePrefix(m_typed, start, [self, model](int row) {
        // The answer may come after the view is gone or shows another model, where the row would
        // mean nothing. The captured model is only compared, not used. A negative row leaves the
        // selection as it was.
        if (row < 0 || !self || self->m_model != model)
            return;
        self->selectRows({row});
        // Needed because selectRows turns automatic scrolling off while it sets the current row.
        self->scrollTo(self->m_model->index(row, 0), EnsureVisible);
    });
}

void PhotoListTableView::mousePressEvent(QMouseEvent* event)
{
    // A right click opens the menu for the row without selecting it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void PhotoListTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = rowAt(event->pos().y());
    // Set before the signal, so that a slot called from it finds the row under the pointer, or
    // none when the click was below the rows.
    m_clickedRow = row >= 0 ? std::optional<int>(row) : std::nullopt;
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

void PhotoListTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    emit visibleRowsMayHaveChanged();
}

void PhotoListTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Sideways scrolling leaves the same rows on screen.
    if (dy != 0)
        emit visibleRowsMayHaveChanged();
}

void PhotoListTableView::startDrag(Qt::DropActions)
{
    if (!m_model)
        return;
    const std::set<int> rows = selectedRows();
    if (rows.empty())
        return;
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(m_model->index(row, 0));
    QMimeData* data = m_model->mimeData(indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The first rows' thumbnails, fanned out, as each cell draws its own.
    const int shown = std::min(int(rows.size()), kDragImageRows);
    const double ratio = devicePixelRatioF();
    // Each further row adds 8 to both sides: one row makes 64 x 64, four make 64 + 3 * 8 = 88.
    QPixmap pixmap(QSize(kDragImageSide + (shown - 1) * 8, kDragImageSide + (shown - 1) * 8) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&pixmap);
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.state &= ~QStyle::State_Selected;
        // Drawn from back to front, so the first row ends up on top at 0,0. The loop stops at
        // begin() before stepping back past it; the early return for an empty set guarantees a row
        // to start with.
        int i = shown - 1;
        for (auto it = std::next(rows.begin(), shown - 1);; --it, --i) {
            option.rect = QRect(i * 8, i * 8, kDragImageSide, kDragImageSide);
            painter.setOpacity(0.85);
            m_delegate->paint(&painter, option, m_model->index(*it, Model::PhotoColumn));
            if (it == rows.begin())
                break;
        }
    }
    drag->setPixmap(pixmap);
    // Must be set before exec, which returns only when the drag is over: this view's own drag
    // events arrive during that call and are refused while the set is empty.
    m_draggedRows = rows;
    AssetDraggingSource::setCurrentDragView(this);
    // The result is not used, so no rows are removed here after a move; a reorder goes through
    // dropEvent.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    AssetDraggingSource::setCurrentDragView(nullptr);
    m_draggedRows.clear();
    setDropIndicatorRow(std::nullopt);
}

std::pair<PhotoListDrop::Position, int> PhotoListTableView::dropPositionAt(const QPoint& point) const
{
    const int count = model() ? model()->rowCount() : 0;
    const int row = rowAt(point.y());
    if (row < 0)
        return {PhotoListDrop::Position::Above, count};
    const QRect rect = visualRect(model()->index(row, 0));
    // For a 50 high row the edge is 12: the top 12 pixels mean above this row, the bottom 12 above
    // the next, and the 26 between mean onto the row, which PhotoListDrop::accepts refuses.
    const int edge = std::max(1, rect.height() / 4);
    if (point.y() < rect.top() + edge)
        return {PhotoListDrop::Position::Above, row};
    if (point.y() >= rect.bottom() + 1 - edge)
        return {PhotoListDrop::Position::Above, row + 1};
    return {PhotoListDrop::Position::On, row};
}

// Used for both the move and the drop, so the same rules decide where the line shows and where a
// drop counts. Without an m_canReorder callback nothing is accepted.
bool PhotoListTableView::acceptsDrop(const QDropEvent& event) const
{
    if (m_draggedRows.empty() || !m_canReorder || !m_canReorder() || !event.mimeData()
        || !event.mimeData()->hasFormat(LibraryStrings::kAssetPasteboardType))
        return false;
    const auto [position, row] = dropPositionAt(event.pos());
    return PhotoListDrop::accepts(position, row, model() ? model()->rowCount() : 0, m_draggedRows);
}

void PhotoListTableView::setDropIndicatorRow(std::optional<int> row)
{
    // Drag moves arrive in quick succession, and each update repaints the whole viewport, so an
    // unchanged row stops here.
    if (row == m_dropIndicatorRow)
        return;
    m_dropIndicatorRow = row;
    viewport()->update();
}

void PhotoListTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only this list's own rows come in; what is accepted where is decided as the drag moves.
    if (m_draggedRows.empty() || !event->mimeData() || !event->mimeData()->hasFormat(LibraryStrings::kAssetPasteboardType)) {
        event->ignore();
        return;
    }
    // Qt sends move events only after the enter is accepted, so this has to accept before a
    // position can be judged.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PhotoListTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrop(*event)) {
        setDropIndicatorRow(std::nullopt);
        event->ignore();
        return;
    }
    setDropIndicatorRow(dropPositionAt(event->pos()).second);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PhotoListTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropIndicatorRow(std::nullopt);
    QTableView::dragLeaveEvent(event);
}

void PhotoListTableView::dropEvent(QDropEvent* event)
{
    // Cleared first, so the line goes away even when the drop is refused.
    setDropIndicatorRow(std::nullopt);
    if (!acceptsDrop(*event)) {
        event->ignore();
        return;
    }
    // Counted in the order before the move, dragged rows included; the row count means the end.
    const int row = dropPositionAt(event->pos()).second;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The dragged rows are still there, because startDrag clears them only after exec returns.
    emit reorderRequested(m_draggedRows, row);
}

void PhotoListTableView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first so that the line lies over them.
    QTableView::paintEvent(event);
    if (!m_dropIndicatorRow || !model())
        return;
    const int count = model()->rowCount();
    // The place after the last row has no position of its own, so the last row's bottom is used:
    // with three 50 high rows, unscrolled, indicator 3 is at 100 + 50 = 150.
    const int y = *m_dropIndicatorRow < count ? rowViewportPosition(*m_dropIndicatorRow)
                                              : rowViewportPosition(count - 1) + rowHeight(count - 1);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

std::optional<AssetList> PhotoListTableView::draggedAssets() const
{
    // Outside a drag the set is empty, and the caller gets no value instead of an empty list.
    if (m_draggedRows.empty() || !m_model)
        return std::nullopt;
    return m_model->assets(m_draggedRows);
}

void PhotoListTableView::selectDraggedAssets()
{
    if (!m_draggedRows.empty())
        selectRows(m_draggedRows);
}

void PhotoListTableView::setDraggedRowsForTesting(const std::set<int>& rows)
{
    m_draggedRows = rows;
}
