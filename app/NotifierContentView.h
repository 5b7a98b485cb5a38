#pragma once

#include <QWidget>

// The notice's translucent dark background, a capsule at any size (corner radius half the height).
class NotifierContentView : public QWidget {
    Q_OBJECT
public:
    explicit NotifierContentView(QWidget* parent = nullptr);
    qreal cornerRadius() const { return height() / 2.0; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
