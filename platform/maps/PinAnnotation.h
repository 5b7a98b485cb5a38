#pragma once

#include "platform/maps/MapGeometry.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <any>
#include <memory>
#include <optional>

// The pin every geotagging map shows: a point with a title and subtitle, and how its owner wants it shown. The
// owner keeps what the pin stands for in `reference` (a photo, a track point) and the time it belongs to.
class PinAnnotation : public QObject {
    Q_OBJECT
public:
    // The map's display priority: the highest, the default for a pin.
    static constexpr float kRequiredPriority = 1000;
    static constexpr float kDefaultHighPriority = 750;

    PinAnnotation() = default;

    Coordinate coordinate() const { return m_coordinate; }
    // Tells the map showing the pin to move it.
    void setCoordinate(const Coordinate& coordinate);

    QString title;
    QString subtitle;
    std::any reference;
    std::optional<QDateTime> timestamp;
    bool animatesDrop = false;
    std::optional<QColor> pinTintColor;
    float displayPriority = kRequiredPriority;
    bool isDraggable = true;
    bool draggingTracksView = false;
    bool canShowCallout = false;
    std::optional<QString> clusteringIdentifier;

signals:
    void coordinateChanged();

private:
    Coordinate m_coordinate;
};

using PinAnnotationPtr = std::shared_ptr<PinAnnotation>;

// The pin colours of the map.
namespace PinColors {
QColor red();
QColor green();
QColor purple();
} // namespace PinColors
