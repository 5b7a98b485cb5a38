#pragma once

#include <QFrame>

// A transient bubble at a control: it closes on the next click outside it, on Escape, and when its owner closes
// it; it deletes itself once closed. Its content takes no focus, so Escape and the click outside always reach it.
class Popover : public QFrame {
    Q_OBJECT
public:
    // Where the bubble sits relative to the anchor's bounds.
    enum class Edge {
        Right,  // beside the right edge, vertically centred (left of the anchor when the screen is too narrow)
        Bottom, // below the bottom edge, left-aligned (above when the screen is too short)
    };

    // The popover holds `content` (it takes ownership) and is placed at `anchor`; `show()` opens it.
    Popover(QWidget* content, QWidget* anchor, Edge edge = Edge::Right);
};
