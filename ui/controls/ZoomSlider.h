#pragma once

#include <QSlider>

// The zoom slider: a thin 3-point bar whose filled level follows the value, under the style's own knob.
class ZoomSlider : public QSlider {
    Q_OBJECT
public:
    explicit ZoomSlider(QWidget* parent = nullptr);

    static constexpr qreal barHeight = 3.0;
    static constexpr qreal barRadius = 2.0;
    // The bar's track and its filled level for the current value, in the slider's coordinates.
    QRectF trackRect() const;
    QRectF levelRect() const;
    static QColor trackColor(const QPalette& palette);
    static QColor levelColor(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};
