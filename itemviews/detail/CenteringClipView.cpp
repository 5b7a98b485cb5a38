/*
 * Corrects a proposed visible rectangle in three steps: the document is extended by the insets,
 * each axis is placed by constrainedOrigin, and the edges are rounded to device pixels.
 */
#include "itemviews/detail/CenteringClipView.h"

#include <cmath>

qreal CenteringClipView::constrainedOrigin(qreal proposedOrigin, qreal length, qreal start, qreal extent)
{
    // A span of 100 over an extent of 60 from 0 starts at −20, leaving 20 free on both sides.
    if (length > extent)
        return start - (length - extent) / 2;
    if (proposedOrigin + length > start + extent)
        return start + extent - length;
    if (proposedOrigin < start)
        return start;
    return proposedOrigin;
}

QRectF CenteringClipView::constrainBoundsRect(const QRectF& proposed, const Geometry& geometry)
{
    const QRectF r = proposed;
    if (!geometry.documentFrame)
        return r;
    // Insets keep their size on screen while zooming: bounds going from 200 to 100 wide turn an
    // inset of 20 into 10 units.
    const qreal k = geometry.currentBoundsWidth > 0 ? r.width() / geometry.currentBoundsWidth : 1.0;
    const QMarginsF insets = geometry.contentInsets * k;
    const qreal minYInset = geometry.flipped ? insets.top() : insets.bottom();
    const qreal maxYInset = geometry.flipped ? insets.bottom() : insets.top();
    const QRectF& document = *geometry.documentFrame;
    const QRectF extended(document.left() - insets.left(), document.top() - minYInset,
                          document.width() + insets.left() + insets.right(), document.height() + minYInset + maxYInset);

    const qreal x = constrainedOrigin(r.x(), r.width(), extended.x(), extended.width());
    const qreal y = constrainedOrigin(r.y(), r.height(), extended.y(), extended.height());

    // All four edges to the nearest device pixel.
    const qreal ppu = geometry.pixelsPerUnit > 0 ? geometry.pixelsPerUnit : 1.0;
    // With 2 pixels per unit, 10.3 becomes 10.5.
    const auto snap = [ppu](qreal value) { return std::round(value * ppu) / ppu; };
    const qreal left = snap(x);
    const qreal top = snap(y);
    const qreal right = snap(x + r.width());
    const qreal bottom = snap(y + r.height());
    return QRectF(left, top, right - left, bottom - top);
}
