#pragma once

// Value groups of a photo that the platform keeps in separate property sets: camera data from the original's
// metadata, the reverse-geocoded place, and the original time zone.

#include <QString>
#include <QStringList>

#include <optional>

// The postal address of a photo's reverse-geocoded location; every part may be empty.
struct PHPostalAddress {
    QString street;
    QString subLocality;
    QString city;
    QString subAdministrativeArea;
    QString state;
    QString postalCode;
    QString country;
    QString isoCountryCode;

    bool isEmpty() const
    {
        return street.isEmpty() && subLocality.isEmpty() && city.isEmpty() && subAdministrativeArea.isEmpty()
            && state.isEmpty() && postalCode.isEmpty() && country.isEmpty() && isoCountryCode.isEmpty();
    }
    friend bool operator==(const PHPostalAddress&, const PHPostalAddress&) = default;
};

// What reverse geocoding found for a photo's location. `isValid` false means the place is stale or not computed
// yet (the location changed after it was computed); readers then treat the place data as absent.
struct PHReverseLocation {
    bool isValid = false;
    std::optional<PHPostalAddress> postalAddress;
    // Ordered from the most specific place to the country, e.g. "Eiffel Tower", "Paris", "France".
    std::optional<QStringList> placeNames;

    friend bool operator==(const PHReverseLocation&, const PHReverseLocation&) = default;
};

// Camera and exposure data read from the original file's metadata (the info panel's extended properties).
struct PHAssetExtendedProperties {
    std::optional<QString> cameraMake;
    std::optional<QString> cameraModel;
    std::optional<QString> lensMake;
    std::optional<QString> lensModel;
    std::optional<double> focalLength;       // millimetres
    std::optional<double> focalLengthIn35mm; // millimetres
    std::optional<double> aperture;          // f-number
    std::optional<double> exposureTime;      // seconds
    std::optional<double> exposureBias;      // EV
    std::optional<int> iso;
    std::optional<bool> flashFired;

    friend bool operator==(const PHAssetExtendedProperties&, const PHAssetExtendedProperties&) = default;
};
