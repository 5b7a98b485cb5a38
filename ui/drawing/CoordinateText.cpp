/*
 * Turns a latitude and longitude into unsigned numbers with hemisphere letters. The overload
 * without a locale forwards to the other one, which appends either the whole text or nothing.
 */
#include "ui/drawing/CoordinateText.h"

#include <QLocale>

#include <cmath>

bool coordinateIsValid(double latitude, double longitude)
{
    // Comparisons with NaN are false, so it fails here without a test of its own.
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

void appendCoordinateText(double latitude, double longitude, QString& text)
{
    // One formatter for the life of the process, as the numbers of every label and copy should agree.
    static const QLocale locale;
    appendCoordinateText(latitude, longitude, text, locale);
}

void appendCoordinateText(double latitude, double longitude, QString& text, const QLocale& locale)
{
    if (!coordinateIsValid(latitude, longitude))
        return;
    const auto format = [&locale](double value) { return locale.toString(std::fabs(value), 'f', 4); };
    const QString latitudeText = format(latitude);
    const QString longitudeText = format(longitude);
    if (latitudeText.isEmpty() || longitudeText.isEmpty())
        return;
    // The letter alone carries the sign: -33.86882 becomes 33.8688° S, while zero counts as N or
    // E.
    text += latitudeText + (latitude < 0 ? QStringLiteral("° S") : QStringLiteral("° N")) + QStringLiteral(", ")
        + longitudeText + (longitude < 0 ? QStringLiteral("° W") : QStringLiteral("° E"));
}
