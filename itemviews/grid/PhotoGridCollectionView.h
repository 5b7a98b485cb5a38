#pragma once

#include "ui/base/AssetDraggingSource.h"
#include "ui/controls/MVBCollectionView.h"

#include <QAbstractItemView>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class AssetCollectionItemModel;
class PhotoGridCollectionViewLayout;
class PhotoGridDragAndDrop;
class PhotoGridItemDelegate;
class PhotoGridKeyInput;
class PhotoGridPointerInput;
class PhotoGridThumbnails;
class PhotoGridZoom;

// The thumbnail grid: an item view over the collection's item model whose cells the grid delegate paints (no widget
// per cell), laid out by the grid layout's arithmetic. Through its input collaborators (keys, pointer, zoom, drag
// and drop) it decides what keys do (Space, Delete, navigation, hot keys
// passed up, type-to-select by title), scrolls by page and to either end without changing the selection, turns a
// pinch or Ctrl+wheel into the layout's zoom, hands clicks on a cell's favourite button and rating stars to its
// controller, and drags photos out or, within an album that allows it, reorders them.
class PhotoGridCollectionView : public MVBCollectionView, public AssetDraggingSource {
    Q_OBJECT
public:
    explicit PhotoGridCollectionView(QWidget* parent = nullptr);
    ~PhotoGridCollectionView() override;

    void setGridLayout(PhotoGridCollectionViewLayout* layout);
    PhotoGridCollectionViewLayout* gridLayout() const;
    void setThumbnails(PhotoGridThumbnails* thumbnails);
    PhotoGridThumbnails* thumbnails() const;
    PhotoGridItemDelegate* gridDelegate() const { return m_delegate; }
    void setModel(QAbstractItemModel* model) override;
    AssetCollectionItemModel* itemModel() const;

    // Whether the keyword hot keys claim a plain key press (the main window's key-down chain then gets it).
    void setHotKeyTest(std::function<bool(const QKeyEvent&)> test) { m_isHotKey = std::move(test); }
    bool isHotKey(const QKeyEvent& event) const { return m_isHotKey && m_isHotKey(event); }
    // Whether the photos may be reordered by dragging (an album that allows it and accepts attribute edits).
    void setReorderTest(std::function<bool()> test) { m_canReorder = std::move(test); }
    bool canReorder() const { return m_canReorder && m_canReorder(); }

    // The content's y at a viewport's y.
    int contentY(int viewportY) const { return viewportY + verticalOffset(); }
    // The part of the content shown, in content coordinates.
    QRectF visibleRect() const;
    // The rows now visible (first, last); none when there are none.
    std::optional<std::pair<int, int>> visibleRows() const;
    std::pair<QModelIndex, QModelIndex> visibleRange() const override;
    void scrollToBeginningOfDocument();
    void scrollToEndOfDocument();
    // Scrolls so that the content point lies at the top left (clamped to the content).
    void scrollToPoint(const QPointF& point);
    QPointF scrollPosition() const;
    // The selected rows in ascending order.
    std::set<int> selectedRows() const;
    // The rows being dragged out of this view; empty when no drag runs from here.
    const std::set<int>& draggedRows() const;
    // The photos being dragged out of this view, and making them the selection (a drop target of the same window).
    std::optional<AssetList> draggedAssets() const override;
    void selectDraggedAssets() override;
    // Tests stand in for a running drag without the platform's drag loop.
    void setDraggedRowsForTesting(const std::set<int>& rows);
    // Where a drop at `point` (viewport coordinates) would land; none when it is refused.
    std::optional<int> dropIndexAt(const QPoint& point) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;

signals:
    void showSingleRequested(int row);
    void removeAssetsRequested();
    void deletePhotosRequested();
    // A double click on a photo (its row) or on empty space (−1).
    void photoDoubleClicked(int row);
    void favoriteClicked(int row);
    void ratingClicked(int row, int rating);
    void contextMenuRequested(const QPoint& globalPosition);
    void dragStarted(const std::set<int>& rows);
    void dragEnded();
    // A drop of this view's own photos at `dropIndex` (before the photo there; the row count for the end).
    void reorderRequested(const std::set<int>& rows, int dropIndex);
    void zoomChangedByUser();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles = {}) override;
    void reset() override;

private:
    void relayout();
    void thumbnailArrived(const QString& localIdentifier);
    QRectF contentFrame(int row) const;

    QPointer<AssetCollectionItemModel> m_model;
    QPointer<PhotoGridCollectionViewLayout> m_layout;
    QPointer<PhotoGridThumbnails> m_thumbnails;
    PhotoGridItemDelegate* m_delegate;
    std::function<bool(const QKeyEvent&)> m_isHotKey;
    std::function<bool()> m_canReorder;
    QHash<QString, int> m_paintedRows; // local identifier → row, of the last paint
    // The input the view hands on, one kind each, through the view's public interface; the view keeps the painting.
    std::unique_ptr<PhotoGridKeyInput> m_keys;
    std::unique_ptr<PhotoGridPointerInput> m_pointer;
    std::unique_ptr<PhotoGridZoom> m_zoom;
    std::unique_ptr<PhotoGridDragAndDrop> m_dragAndDrop;
};
