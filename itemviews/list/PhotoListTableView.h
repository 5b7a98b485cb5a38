#pragma once

#include "itemviews/list/PhotoListDrop.h"
#include "ui/base/AssetDraggingSource.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <set>

class AssetCollectionItemModel;
class PhotoListItemDelegate;

// The list's table: one row per photo, whole rows selected. It adds the list's keys (plain Left and Right select
// the previous and next row, keyword hot keys go up to the window, Space shows the single view, the Delete family
// removes), remembers the row a context menu was opened on, drags its rows out and takes its own rows back as a
// reorder dropped above a row. It tells which rows are on screen whenever that may have changed, and repaints
// only for changes of rows on screen.
class PhotoListTableView : public QTableView, public AssetDraggingSource {
    Q_OBJECT
public:
    explicit PhotoListTableView(QWidget* parent = nullptr);

    void setItemModel(AssetCollectionItemModel* model);
    PhotoListItemDelegate* itemDelegate() const { return m_delegate; }

    // Whether the keyword hot keys claim a key press; whether the shown collection can be reordered now.
    void setHotKeyTest(std::function<bool(const QKeyEvent&)> test) { m_isHotKey = std::move(test); }
    void setReorderTest(std::function<bool()> test) { m_canReorder = std::move(test); }

    std::set<int> selectedRows() const;
    // Selects exactly these rows (the current row becomes the first).
    void selectRows(const std::set<int>& rows);
    void selectPreviousRow();
    void selectNextRow();

    // The rows at least partly inside the viewport, as first and last; none for an empty view.
    std::optional<std::pair<int, int>> visibleRows() const;
    // The row the open context menu belongs to; none without one.
    std::optional<int> clickedRow() const { return m_clickedRow; }
    void forgetClickedRow() { m_clickedRow.reset(); }

    // The rows of the running drag that started here; empty when none runs.
    const std::set<int>& draggedRows() const { return m_draggedRows; }
    // The photos of those rows, and making them the selection (a drop target of the same window took them).
    std::optional<AssetList> draggedAssets() const override;
    void selectDraggedAssets() override;
    // Stands for a drag of these rows started by the mouse (none: the drag ended), for platforms whose drags end
    // before a drop could arrive.
    void setDraggedRowsForTesting(const std::set<int>& rows);
    // Where a drop at a viewport point would land: above a row, or on one.
    std::pair<PhotoListDrop::Position, int> dropPositionAt(const QPoint& point) const;

    void keyboardSearch(const QString& search) override;

signals:
    void visibleRowsMayHaveChanged();
    void showSingleRequested(int row);
    void removeAssetsRequested();
    void contextMenuRequested(const QPoint& globalPosition);
    void reorderRequested(const std::set<int>& rows, int dropRow);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles = {}) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool acceptsDrop(const QDropEvent& event) const;
    void setDropIndicatorRow(std::optional<int> row);

    AssetCollectionItemModel* m_model = nullptr;
    PhotoListItemDelegate* m_delegate;
    std::function<bool(const QKeyEvent&)> m_isHotKey;
    std::function<bool()> m_canReorder;
    std::optional<int> m_clickedRow;
    std::set<int> m_draggedRows;
    std::optional<int> m_dropIndicatorRow;
    QString m_typed;
    qint64 m_lastTypedAt = 0;
};
