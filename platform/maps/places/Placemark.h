#pragma once

#include "platform/maps/MapGeometry.h"

#include <QString>

#include <optional>

// One place the bundled place data knows: a city, a country, an ocean. What a place search answers and what the
// reverse look-up of a location starts from.
struct Placemark {
    enum class Kind { City, Country, Ocean, Continent, Other };

    QString name;
    Coordinate coordinate;
    Kind kind = Kind::Other;
    std::optional<QString> locality;           // a city's own name
    std::optional<QString> administrativeArea; // its state or region, where known
    std::optional<QString> country;
    std::optional<QString> isoCountryCode;
    qint64 population = 0;

    // Locality, administrative area and country, those present, joined by ", ".
    QString placemarkDescription() const;
};
