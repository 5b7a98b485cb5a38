#pragma once

#include <QMarginsF>
#include <QRectF>

#include <optional>

// The rule that places a photo view's visible area over its document: a document smaller than the visible area
// stays centred, a larger one cannot be scrolled beyond its edges plus the content insets, and every edge lands on a
// device pixel. Pure: the scroll view asks it each time its bounds would change.
class CenteringClipView {
public:
    struct Geometry {
        std::optional<QRectF> documentFrame; // none: no document view
        qreal currentBoundsWidth = 0;        // the width of the bounds before the change
        QMarginsF contentInsets;             // top and bottom as drawn: the minimum-y side depends on `flipped`
        bool flipped = true;                 // y grows downwards (always so in Qt)
        qreal pixelsPerUnit = 1;             // device pixels per bounds unit (magnification × device pixel ratio)
    };

    // The bounds rectangle to use instead of the proposed one. The base rule under it keeps the bounds on the
    // document, so a visible area exactly as large as the document (magnification 1) sits on it and does not move.
    static QRectF constrainBoundsRect(const QRectF& proposed, const Geometry& geometry);

    // One axis of the rule: where a visible span of `length` starts over an extended document [start, start+extent].
    static qreal constrainedOrigin(qreal proposedOrigin, qreal length, qreal start, qreal extent);
};
