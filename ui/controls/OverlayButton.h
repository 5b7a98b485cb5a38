#pragma once

#include <QColor>
#include <QPushButton>

// A translucent rounded button drawn over photos; its content sits `padding` points inside its frame.
class OverlayButton : public QPushButton {
    Q_OBJECT
public:
    explicit OverlayButton(QWidget* parent = nullptr);

    QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor& color) { m_bgColor = color; update(); }
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color) { m_highlightColor = color; update(); }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; update(); }
    qreal padding() const { return m_padding; }
    void setPadding(qreal padding) { m_padding = padding; update(); }

    // What is drawn now: the highlight colour while pressed, else the background colour.
    QColor currentBackgroundColor() const { return isDown() ? m_highlightColor : m_bgColor; }
    QRect contentRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_bgColor = QColor::fromRgbF(1, 1, 1, 0.7);
    QColor m_highlightColor = QColor::fromRgbF(1, 1, 1, 0.8);
    qreal m_cornerRadius = 5.0;
    qreal m_padding = 7.0;
};

// A plain button that indicators are drawn with; it adds nothing.
class IndicatorView : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};
