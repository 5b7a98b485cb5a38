#pragma once

#include <QLabel>

// The fixed crosshairs over the middle of the map while it moves: clicks pass through it to the map.
class CrosshairsImageView : public QLabel {
    Q_OBJECT
public:
    explicit CrosshairsImageView(QWidget* parent = nullptr);
    // The application image "crosshairs"; a null image when it is missing.
    static QImage crosshairsImage();
};
