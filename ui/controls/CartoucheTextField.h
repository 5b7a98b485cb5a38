#pragma once

#include <QLabel>

// A pill-shaped label with a selected state (the comparison view's pick and candidate labels): selected, its text
// is bold and its border white in a dark appearance or the accent colour in a light one; otherwise regular with a
// separator-coloured border.
class CartoucheTextField : public QLabel {
    Q_OBJECT
public:
    explicit CartoucheTextField(QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    qreal cornerRadius() const { return height() / 2.0; }
    qreal borderWidth() const { return 1.0; }
    QColor borderColor() const;
    QColor backgroundColor() const { return QColor::fromRgbF(1, 1, 1, 0.3); }
    bool isDarkAppearance() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void selectedDidChange();

    bool m_selected = false;
};
