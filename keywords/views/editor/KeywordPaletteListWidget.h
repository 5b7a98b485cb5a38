#pragma once

#include <QListWidget>

#include <set>

// A table of the palettes editor: one editable column, rows reordered by dragging within the same table only and
// only as a move. The drop is reported; the owner moves its own list and shows it again.
class KeywordPaletteListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit KeywordPaletteListWidget(QWidget* parent = nullptr);

    std::set<int> selectedRows() const;
    // Where a drop at `position` (viewport coordinates) lands: the row it goes above.
    int dropRowAt(const QPoint& position) const;

signals:
    void rowsDropped(const std::set<int>& rows, int dropRow);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrag(const QDropEvent* event) const;
    std::set<int> m_draggedRows;
};
