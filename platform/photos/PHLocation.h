/*
 * Carries a photo's coordinates with its accuracies, course, speed and optional time as a plain
 * value that can be checked, compared and, through the metatype declaration, stored in a QVariant.
 */
#pragma once

#include <QDateTime>
#include <QMetaType>

#include <cmath>
#include <optional>

// A photo's location as the library stores it. Accuracies, course and speed follow the platform's convention:
// a negative value means "not known".
struct PHLocation {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    // Zero, not the negative "not known": a location built from just a latitude and a longitude
    // passes isValid().
    double horizontalAccuracy = 0;
    double verticalAccuracy = -1;
    double course = -1;
    double speed = -1;
    std::optional<QDateTime> timestamp;

    PHLocation() = default;
    PHLocation(double lat, double lon) : latitude(lat), longitude(lon) { }

    // The bounds are inclusive: latitude 90 passes, 90.5 fails. Altitude, course, speed and
    // vertical accuracy are not checked.
    bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
            && longitude >= -180 && longitude <= 180 && horizontalAccuracy >= 0;
    }

    // Compares exactly, without tolerance, so a NaN in a number makes a location unequal even to
    // itself.
    friend bool operator==(const PHLocation& a, const PHLocation& b)
    {
        return a.latitude == b.latitude && a.longitude == b.longitude && a.altitude == b.altitude
            && a.horizontalAccuracy == b.horizontalAccuracy && a.verticalAccuracy == b.verticalAccuracy
            && a.course == b.course && a.speed == b.speed && a.timestamp == b.timestamp;
    }
    friend bool operator!=(const PHLocation& a, const PHLocation& b) { return !(a == b); }
};

Q_DECLARE_METATYPE(PHLocation)
