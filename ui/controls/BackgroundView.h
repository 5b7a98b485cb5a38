#pragma once

#include <QWidget>

// Plain drawing views named by several panes: each only paints.

// Fills itself with the control background colour.
class BackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Fills itself with the system blue.
class ColorView : public QWidget {
    Q_OBJECT
public:
    explicit ColorView(QWidget* parent = nullptr);
    static QColor systemBlue();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws nothing; a place holder that lets what lies under it show.
class TransparentView : public QWidget {
    Q_OBJECT
public:
    explicit TransparentView(QWidget* parent = nullptr);
};

// A half-transparent white triangle pointing left, its base along the right edge.
class TriangleView : public QWidget {
    Q_OBJECT
public:
    explicit TriangleView(QWidget* parent = nullptr);
    static QColor fillColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
