#pragma once

#include <QListWidget>

#include <memory>
#include <set>

class QMimeData;

// A list of named items, as the palettes and presets editors show them: one editable column, rows reordered by
// dragging within the same table only and only as a move. The drop is reported; the owner moves its own list and
// shows it again.
class ReorderListWidget : public QListWidget {
    Q_OBJECT
public:
    // Dragged rows are written under `rowMimeType` as their numbers in decimal text.
    explicit ReorderListWidget(QString rowMimeType, QWidget* parent = nullptr);

    std::set<int> selectedRows() const;
    // Where a drop at `position` (viewport coordinates) lands: the row it goes above.
    int dropRowAt(const QPoint& position) const;
    const QString& rowMimeType() const { return m_rowMimeType; }

    // Tests stand in for the platform's drag loop: a drag of the selected rows begins (the data it carries is
    // returned) and ends, and the drag and drop events between are the test's.
    std::unique_ptr<QMimeData> beginDragForTesting();
    void endDragForTesting()
    {
        m_draggedRows.clear();
        m_dragIsSimulated = false;
    }

signals:
    void rowsDropped(const std::set<int>& rows, int dropRow);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<QMimeData> rowData(const std::set<int>& rows) const;
    bool acceptsDrag(const QDropEvent* event) const;
    QString m_rowMimeType;
    std::set<int> m_draggedRows;
    bool m_dragIsSimulated = false;
};
