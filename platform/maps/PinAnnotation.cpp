/*
 * Announces a changed position once: setting an equal coordinate returns before the signal, so a
 * listener gets no needless move.
 */
#include "platform/maps/PinAnnotation.h"

void PinAnnotation::setCoordinate(const Coordinate& coordinate)
{
    if (m_coordinate == coordinate)
        return;
    m_coordinate = coordinate;
    emit coordinateChanged();
}

namespace PinColors {
QColor red() { return QColor(0xe5, 0x39, 0x35); }
QColor green() { return QColor(0x43, 0xa0, 0x47); }
QColor purple() { return QColor(0x8e, 0x44, 0xad); }
} // namespace PinColors
