#include "itemviews/grid/PhotoGridCollectionView.h"

#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridDrop.h"
#include "itemviews/grid/PhotoGridItemDelegate.h"
#include "itemviews/grid/PhotoGridKeys.h"
#include "itemviews/grid/PhotoGridThumbnails.h"

#include "library/LibraryStrings.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

namespace G = PhotoGridCellGeometry;
constexpr double kWheelZoomStep = 0.05; // per notch of a Ctrl+wheel
constexpr int kDragScrollMargin = 24;

} // namespace

PhotoGridCollectionView::PhotoGridCollectionView(QWidget* parent)
    : QAbstractItemView(parent), m_delegate(new PhotoGridItemDelegate(this))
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
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
}

PhotoGridCollectionView::~PhotoGridCollectionView() = default;

PhotoGridCollectionViewLayout* PhotoGridCollectionView::gridLayout() const
{
    return m_layout;
}

AssetCollectionItemModel* PhotoGridCollectionView::itemModel() const
{
    return m_model;
}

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
            return G::pictureRect(G::cellParts(item, {}, true, false, false).imageView, imageSize).size();
        });
    }
    relayout();
}

void PhotoGridCollectionView::setModel(QAbstractItemModel* model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = qobject_cast<AssetCollectionItemModel*>(model);
    QAbstractItemView::setModel(model);
    if (m_model) {
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PhotoGridCollectionView::relayout);
        connect(m_model, &QAbstractItemModel::modelReset, this, &PhotoGridCollectionView::relayout);
    }
    relayout();
}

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
    const int anchor = reshaped ? int(std::floor(oldOffset / (oldSize.height() + PhotoGridCollectionViewLayout::kLineSpacing))) * oldColumns : -1;
    updateGeometries();
    if (anchor > 0 && anchor < m_layout->itemCount())
        verticalScrollBar()->setValue(int(m_layout->itemFrame(anchor).top() - PhotoGridCollectionViewLayout::kInsetTop));
    viewport()->update();
}

void PhotoGridCollectionView::updateGeometries()
{
    if (m_layout) {
        m_layout->setBoundsWidth(viewport()->width());
        const int height = viewport()->height();
        QScrollBar* bar = verticalScrollBar();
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

void PhotoGridCollectionView::scrollContentsBy(int, int dy)
{
    if (m_rubberBandOrigin)
        viewport()->update();
    else
        viewport()->scroll(0, dy);
}

bool PhotoGridCollectionView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

QRectF PhotoGridCollectionView::visibleRect() const
{
    return QRectF(0, verticalOffset(), viewport()->width(), viewport()->height());
}

std::optional<std::pair<int, int>> PhotoGridCollectionView::visibleRows() const
{
    return m_layout ? m_layout->indexRangeInRect(visibleRect()) : std::nullopt;
}

QRectF PhotoGridCollectionView::contentFrame(int row) const
{
    return m_layout ? m_layout->displayFrame(row) : QRectF();
}

QRect PhotoGridCollectionView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || !m_layout)
        return {};
    return contentFrame(index.row()).translated(0, -verticalOffset()).toAlignedRect();
}

void PhotoGridCollectionView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || !m_layout)
        return;
    const QRectF frame = m_layout->itemFrame(index.row());
    const QRectF visible = visibleRect();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(int(frame.top() - PhotoGridCollectionViewLayout::kInsetTop)); break;
    case PositionAtBottom: bar->setValue(int(std::ceil(frame.bottom() + PhotoGridCollectionViewLayout::kInsetBottom - visible.height()))); break;
    case PositionAtCenter: bar->setValue(int(frame.center().y() - visible.height() / 2)); break;
    case EnsureVisible:
        // To the nearest edge, and only when the item is not wholly in view.
        if (frame.top() < visible.top())
            bar->setValue(int(frame.top() - PhotoGridCollectionViewLayout::kInsetTop));
        else if (frame.bottom() > visible.bottom())
            bar->setValue(int(std::ceil(frame.bottom() + PhotoGridCollectionViewLayout::kInsetBottom - visible.height())));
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
    const G::Parts parts = G::cellParts(frame.size(), index.data(AssetCollectionItemModel::PixelSizeRole).toSize(),
                                        m_delegate->acceptsAssetAttributes(), false, false);
    const QImage image = m_thumbnails
        ? m_thumbnails->thumbnail(index.data(AssetCollectionItemModel::LocalIdentifierRole).toString()).image
        : QImage();
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // Transparent parts of an unselected thumbnail and the cell's own background let the click through.
    if (G::hitTest(parts, content - frame.topLeft(), selected, image) == G::Hit::None)
        return {};
    return index;
}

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
    const QRectF band = QRectF(rect.normalized()).translated(0, verticalOffset());
    QItemSelection selection;
    if (const auto range = m_layout->indexRangeInRect(band.adjusted(0, 0, 0, 1))) {
        const int columns = m_layout->columnCount();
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
    selectionModel()->select(selection, command);
}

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
    std::set<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    return rows;
}

void PhotoGridCollectionView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    m_paintedRows.clear();
    if (!m_layout || !m_model)
        return;
    const int offset = verticalOffset();
    const QRectF exposed = QRectF(event->rect()).translated(0, offset);
    const auto visible = visibleRows();
    if (visible) {
        m_model->prefetch(visible->first, visible->second);
        const auto range = m_layout->indexRangeInRect(exposed);
        if (range) {
            QItemSelectionModel* selection = selectionModel();
            for (int row = range->first; row <= range->second; ++row) {
                const QRectF frame = m_layout->displayFrame(row);
                if (!frame.intersects(exposed))
                    continue;
                const QModelIndex index = m_model->index(row);
                PhotoGridItemDelegate::Cell cell;
                cell.frame = frame.translated(0, -offset);
                cell.selected = selection && selection->isSelected(index);
                cell.hovered = row == m_hoveredRow;
                m_delegate->paintCell(painter, cell, index);
            }
        }
    }
    if (m_rubberBandOrigin && !m_rubberBand.isEmpty()) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(40);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(fill);
        painter.drawRect(m_rubberBand.translated(0, -offset));
    }
    painter.end();

    // What is on screen now decides which thumbnails are asked for and which requests stop.
    std::vector<PHAssetPtr> shown;
    if (visible) {
        shown.reserve(size_t(visible->second - visible->first + 1));
        for (int row = visible->first; row <= visible->second; ++row) {
            if (PHAssetPtr asset = m_model->asset(row)) {
                m_paintedRows.insert(asset->localIdentifier(), row);
                shown.push_back(std::move(asset));
            }
        }
    }
    if (m_thumbnails)
        m_thumbnails->updateVisible(shown);
}

void PhotoGridCollectionView::thumbnailArrived(const QString& localIdentifier)
{
    const auto found = m_paintedRows.constFind(localIdentifier);
    if (found != m_paintedRows.constEnd() && m_model)
        viewport()->update(visualRect(m_model->index(*found)));
}

void PhotoGridCollectionView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    relayout();
}

void PhotoGridCollectionView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    m_hoveredRow = -1;
}

void PhotoGridCollectionView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // Only rows on screen need painting again; the base class would walk every changed index.
    Q_UNUSED(roles);
    const auto visible = visibleRows();
    if (!visible || !topLeft.isValid() || !bottomRight.isValid())
        return;
    if (bottomRight.row() < visible->first || topLeft.row() > visible->second)
        return;
    viewport()->update();
}

void PhotoGridCollectionView::reset()
{
    QAbstractItemView::reset();
    m_hoveredRow = -1;
    relayout();
}

void PhotoGridCollectionView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers plainMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const bool plain = !(event->modifiers() & (plainMask | Qt::KeypadModifier));
    const bool hotKey = plain && m_isHotKey && m_isHotKey(*event);
    switch (classifyGridKey(event->key(), event->modifiers(), hotKey)) {
    case PhotoGridKeyAction::ShowSingle: {
        const std::set<int> rows = selectedRows();
        if (!rows.empty())
            emit showSingleRequested(*rows.begin());
        event->accept();
        return;
    }
    case PhotoGridKeyAction::DeletePhotos:
        emit deletePhotosRequested();
        event->accept();
        return;
    case PhotoGridKeyAction::RemoveAssets:
        emit removeAssetsRequested();
        event->accept();
        return;
    case PhotoGridKeyAction::HotKey:
        // Up to the window, whose key-down chain hands it to the keyword hot keys.
        event->ignore();
        return;
    case PhotoGridKeyAction::TypeSelect:
        if (event->text().isEmpty() || !event->text().at(0).isPrint()) {
            event->ignore();
            return;
        }
        keyboardSearch(event->text());
        event->accept();
        return;
    case PhotoGridKeyAction::Inherited:
        break;
    }
    switch (event->key()) {
    case Qt::Key_Home: scrollToBeginningOfDocument(); event->accept(); return;
    case Qt::Key_End: scrollToEndOfDocument(); event->accept(); return;
    case Qt::Key_PageUp: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); event->accept(); return;
    case Qt::Key_PageDown: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); event->accept(); return;
    default: break;
    }
    // Shifted characters are not for type-select: they go up like any key the grid does not use.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !event->text().isEmpty()
        && event->text().at(0).isPrint()) {
        event->ignore();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void PhotoGridCollectionView::keyboardSearch(const QString& search)
{
    // Keys typed in quick succession extend one search.
    if (!m_sinceTypedKey.isValid() || m_sinceTypedKey.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_sinceTypedKey.restart();
    m_typed += search;
    if (!m_model || !selectionModel())
        return;
    const std::set<int> before = selectedRows();
    const int start = currentIndex().isValid() ? currentIndex().row() : 0;
    const int row = m_model->rowForTitlePrefix(m_typed, start);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (selectedRows() != before)
        scrollTo(index, EnsureVisible);
}

void PhotoGridCollectionView::mousePressEvent(QMouseEvent* event)
{
    m_press = Press::None;
    if (m_layout && m_model && event->button() == Qt::LeftButton) {
        const QPointF content(event->pos().x(), contentY(event->pos().y()));
        if (const std::optional<int> row = m_layout->indexAt(content)) {
            const QModelIndex index = m_model->index(*row);
            const QRectF frame = m_layout->itemFrame(*row);
            const G::Parts parts = G::cellParts(frame.size(), index.data(AssetCollectionItemModel::PixelSizeRole).toSize(),
                                                m_delegate->acceptsAssetAttributes(), false, false);
            const QPointF local = content - frame.topLeft();
            switch (G::hitTest(parts, local, false, QImage())) {
            case G::Hit::FavoriteButton:
                m_press = Press::Control;
                emit favoriteClicked(*row);
                event->accept();
                return;
            case G::Hit::RatingIndicator:
                if (const std::optional<int> star = G::starAt(parts, local.x())) {
                    m_press = Press::Control;
                    // Clicking the star of the rating the photo has takes the rating away.
                    const int rating = index.data(AssetCollectionItemModel::StarRatingRole).toInt();
                    emit ratingClicked(*row, *star == rating ? 0 : *star);
                    event->accept();
                    return;
                }
                break;
            default: break;
            }
        }
    }
    const QModelIndex pressed = indexAt(event->pos());
    if (!pressed.isValid() && event->button() == Qt::LeftButton) {
        m_rubberBandOrigin = QPoint(event->pos().x(), contentY(event->pos().y()));
        m_rubberBand = QRect();
    }
    m_press = pressed.isValid() ? Press::Item : Press::None;
    QAbstractItemView::mousePressEvent(event);
}

void PhotoGridCollectionView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_press == Press::Control)
        return;
    if (event->buttons() == Qt::NoButton && m_layout) {
        const std::optional<int> row = m_layout->indexAt(QPointF(event->pos().x(), contentY(event->pos().y())));
        const int hovered = row.value_or(-1);
        if (hovered != m_hoveredRow) {
            if (m_model && m_hoveredRow >= 0)
                viewport()->update(visualRect(m_model->index(m_hoveredRow)));
            m_hoveredRow = hovered;
            if (m_model && hovered >= 0)
                viewport()->update(visualRect(m_model->index(hovered)));
        }
    }
    if (m_rubberBandOrigin && (event->buttons() & Qt::LeftButton)) {
        m_rubberBand = QRect(*m_rubberBandOrigin, QPoint(event->pos().x(), contentY(event->pos().y()))).normalized();
        viewport()->update();
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void PhotoGridCollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasControl = m_press == Press::Control;
    m_press = Press::None;
    if (m_rubberBandOrigin) {
        m_rubberBandOrigin.reset();
        m_rubberBand = QRect();
        viewport()->update();
    }
    if (wasControl)
        return;
    QAbstractItemView::mouseReleaseEvent(event);
}

void PhotoGridCollectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        emit doubleClicked(QModelIndex());
        emit photoDoubleClicked(-1);
        return;
    }
    if (selectionModel() && !selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    emit photoDoubleClicked(index.row());
}

void PhotoGridCollectionView::leaveEvent(QEvent* event)
{
    if (m_hoveredRow >= 0 && m_model)
        viewport()->update(visualRect(m_model->index(m_hoveredRow)));
    m_hoveredRow = -1;
    QAbstractItemView::leaveEvent(event);
}

void PhotoGridCollectionView::zoomBy(double delta)
{
    if (!m_layout || delta == 0)
        return;
    m_layout->setZoomValue(std::clamp(m_layout->zoomValue() + delta, 0.0, 1.0));
    emit zoomChangedByUser();
}

void PhotoGridCollectionView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoomBy(event->angleDelta().y() / 120.0 * kWheelZoomStep);
        event->accept();
        return;
    }
    QAbstractItemView::wheelEvent(event);
}

bool PhotoGridCollectionView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(gesture->value());
            event->accept();
            return true;
        }
    }
    return QAbstractItemView::viewportEvent(event);
}

void PhotoGridCollectionView::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

void PhotoGridCollectionView::startDrag(Qt::DropActions)
{
    if (!m_model)
        return;
    const std::set<int> rows = selectedRows();
    if (rows.empty())
        return;
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(m_model->index(row));
    QMimeData* data = m_model->mimeData(indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QModelIndex shown = currentIndex().isValid() && rows.count(currentIndex().row()) ? currentIndex() : indexes.first();
    if (m_thumbnails) {
        const QImage image = m_thumbnails->thumbnail(shown.data(AssetCollectionItemModel::LocalIdentifierRole).toString()).image;
        if (!image.isNull())
            drag->setPixmap(QPixmap::fromImage(image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_draggedRows = rows;
    emit dragStarted(rows);
    AssetDraggingSource::setCurrentDragView(this);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    AssetDraggingSource::setCurrentDragView(nullptr);
    m_draggedRows.clear();
    if (m_layout)
        m_layout->setDropTargetIndex(std::nullopt);
    emit dragEnded();
}

std::optional<AssetList> PhotoGridCollectionView::draggedAssets() const
{
    if (m_draggedRows.empty() || !m_model)
        return std::nullopt;
    AssetList photos;
    for (int row : m_draggedRows) {
        if (PHAssetPtr photo = m_model->asset(row))
            photos.push_back(photo);
    }
    return photos;
}

void PhotoGridCollectionView::selectDraggedAssets()
{
    if (m_draggedRows.empty() || !m_model || !selectionModel())
        return;
    QItemSelection selection;
    for (int row : m_draggedRows)
        selection.select(m_model->index(row), m_model->index(row));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool PhotoGridCollectionView::acceptsDrag(const QDropEvent& event) const
{
    return !m_draggedRows.empty() && m_canReorder && m_canReorder() && event.mimeData()
        && event.mimeData()->hasFormat(LibraryStrings::kAssetPasteboardType);
}

std::optional<int> PhotoGridCollectionView::validatedDropIndex(const QPoint& point) const
{
    if (!m_layout || !m_model)
        return std::nullopt;
    const int count = m_layout->itemCount();
    const QPointF content(point.x(), contentY(point.y()));
    PhotoGridDrop::Proposal proposal;
    if (const std::optional<int> on = m_layout->indexAt(content)) {
        proposal = {*on, true};
    } else if (count > 0 && content.y() > m_layout->itemFrame(count - 1).bottom()) {
        proposal = {count, false};
    } else {
        // Between items: before the first item of the row whose middle lies right of the point.
        const int columns = m_layout->columnCount();
        const double pitch = m_layout->itemSize().height() + PhotoGridCollectionViewLayout::kLineSpacing;
        const int row = std::clamp(int((content.y() - PhotoGridCollectionViewLayout::kInsetTop) / pitch), 0,
                                   std::max(0, m_layout->rowCount() - 1));
        int index = row * columns;
        while (index < std::min(count, (row + 1) * columns) && m_layout->itemFrame(index).center().x() < content.x())
            ++index;
        proposal = {std::min(index, count), false};
    }
    const QRectF frame = m_layout->itemFrame(proposal.index);
    return PhotoGridDrop::validate(proposal, count, m_draggedRows, frame.isEmpty() ? std::nullopt : std::optional<QRectF>(frame),
                                   content);
}

void PhotoGridCollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PhotoGridCollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    if (event->pos().y() < kDragScrollMargin)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (event->pos().y() > viewport()->height() - kDragScrollMargin)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const std::optional<int> index = validatedDropIndex(event->pos());
    m_layout->setDropTargetIndex(index);
    if (!index) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PhotoGridCollectionView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_layout)
        m_layout->setDropTargetIndex(std::nullopt);
    event->accept();
}

void PhotoGridCollectionView::dropEvent(QDropEvent* event)
{
    const std::optional<int> index = acceptsDrag(*event) ? validatedDropIndex(event->pos()) : std::nullopt;
    if (m_layout)
        m_layout->setDropTargetIndex(std::nullopt);
    if (!index) {
        event->ignore();
        return;
    }
    emit reorderRequested(m_draggedRows, *index);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
