#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class PhotoGridCollectionView;
class QMouseEvent;

// The mouse over the grid: clicks on a cell's favourite button and rating stars, the hovered cell, the rubber band
// dragged from empty space, and double clicks.
class PhotoGridPointerInput {
public:
    explicit PhotoGridPointerInput(PhotoGridCollectionView& view);

    // Each returns false when the item view's own handling is not to follow.
    bool press(QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    void doubleClick(QMouseEvent* event);
    void leave();

    int hoveredRow() const { return m_hoveredRow; }
    void forgetHoveredRow() { m_hoveredRow = -1; }
    bool isRubberBanding() const { return m_rubberBandOrigin.has_value(); }
    // Content coordinates; empty unless a band is being dragged.
    const QRect& rubberBand() const { return m_rubberBand; }

private:
    enum class Press { None, Item, Control };

    PhotoGridCollectionView& m_view;
    std::optional<QPoint> m_rubberBandOrigin; // content coordinates
    QRect m_rubberBand;                        // content coordinates
    Press m_press = Press::None;
    int m_hoveredRow = -1;
};
