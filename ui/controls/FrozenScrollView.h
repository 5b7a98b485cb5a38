#pragma once

#include <QScrollArea>
#include <QScrollBar>

// A scroll view that never scrolls: the wheel and the trackpad are swallowed over it, and it is as tall as its
// document (plus the border).
class FrozenScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit FrozenScrollView(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A scroller that stays hidden whatever it is told.
class FrozenScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit FrozenScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setVisible(bool visible) override;
};

// A scroller that draws only its knob (the place-search results list).
class MapSearchScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit MapSearchScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
