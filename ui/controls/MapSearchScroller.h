#pragma once

#include <QScrollBar>

// A scroller that draws only its knob (the place-search results list).
class MapSearchScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit MapSearchScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
