#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The geometry of the thumbnail grid: one number, the zoom value, gives the size of every item (or items as wide
// as the grid when it is exactly 1), and uniform items flow in rows, so every question (an item's frame, the items
// in a rectangle, the item at a point) is answered by arithmetic in constant time, whatever the item count. Rows
// are justified: the space left over in a row is shared between its gaps. While a drag hovers, the row of the drop
// target opens a gap there. Main thread only.
class PhotoGridCollectionViewLayout : public QObject {
    Q_OBJECT
    Q_PROPERTY(double zoomValue READ zoomValue WRITE setZoomValue NOTIFY zoomValueChanged)
public:
    static constexpr double kInterItemSpacing = 3;
    static constexpr double kLineSpacing = 5;
    static constexpr double kInsetTop = 5;
    static constexpr double kInsetLeft = 3;
    static constexpr double kInsetBottom = 5;
    static constexpr double kInsetRight = 3;
    static constexpr double kDefaultSizeDelta = 34;
    static constexpr double kInitialZoomValue = 0.25;

    explicit PhotoGridCollectionViewLayout(QObject* parent = nullptr);

    // The item size for a zoom value, a size delta and the width available for items (the grid's width less its
    // insets); zoom exactly 1 fits the width.
    static QSizeF itemSizeFor(double zoomValue, double sizeDelta, double availableWidth);

    double zoomValue() const { return m_zoomValue; }
    // Stores the value (not clamped; callers keep it within 0 to 1) and recomputes the item size.
    void setZoomValue(double value);
    bool zoomToFit() const { return m_zoomToFit; }
    double sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(double delta);

    // The grid's width (its viewport), and how many items it holds.
    void setBoundsWidth(double width);
    double boundsWidth() const { return m_boundsWidth; }
    void setItemCount(int count);
    int itemCount() const { return m_itemCount; }

    QSizeF itemSize() const { return m_itemSize; }
    int columnCount() const { return m_columns; }
    int rowCount() const;
    // The height of everything, insets included.
    double contentHeight() const;
    // An item's frame without the drop gap; an empty rectangle out of range.
    QRectF itemFrame(int index) const;
    // The frame as drawn: shifted aside in the drop target's row while a drag hovers.
    QRectF displayFrame(int index) const;
    // The first and last index whose row meets the band [top, bottom); none when no item does.
    std::optional<std::pair<int, int>> indexRangeInRect(const QRectF& rect) const;
    // The item whose frame holds the point; none in gaps and margins.
    std::optional<int> indexAt(const QPointF& point) const;
    // Keyboard moves: one step through the reading order, or one row up or down (the nearest item of that row).
    std::optional<int> nextIndex(int from, int dx, int dy) const;

    // Where a drag would drop (an item index; the item count for after the last); none clears it.
    std::optional<int> dropTargetIndex() const { return m_dropTargetIndex; }
    void setDropTargetIndex(std::optional<int> index);
    // The band of the drop target's row; none without a drop target.
    std::optional<QRectF> dropTargetRow() const;

signals:
    void zoomValueChanged(double value);
    // The item size, the column count or the drop gap changed: frames must be asked again.
    void layoutChanged();

private:
    void updateItemSize();
    double availableWidth() const;
    double columnPitch() const;

    bool m_zoomToFit = false;
    std::optional<int> m_dropTargetIndex;
    double m_sizeDelta = kDefaultSizeDelta;
    double m_zoomValue = kInitialZoomValue;
    double m_boundsWidth = 0;
    int m_itemCount = 0;
    QSizeF m_itemSize;
    int m_columns = 1;
    double m_spacing = kInterItemSpacing; // the justified gap between items of a row
};
