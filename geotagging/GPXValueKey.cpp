/*
 * Gives each decimal-field selector its text name and expands the bits of a value set back into a
 * list of selectors.
 */
#include "geotagging/GPXValueKey.h"

const char* gpxValueKeyName(GPXValueKey key)
{
    switch (key) {
    case GPXValueKey::Latitude: return "latitude";
    case GPXValueKey::Longitude: return "longitude";
    case GPXValueKey::Altitude: return "altitude";
    case GPXValueKey::Heading: return "heading";
    case GPXValueKey::Speed: return "speed";
    case GPXValueKey::Dhop: return "dhop";
    case GPXValueKey::Vhop: return "vhop";
    case GPXValueKey::Phop: return "phop";
    case GPXValueKey::AmbientTemperature: return "ambientTemperature";
    case GPXValueKey::WaterDepth: return "waterDepth";
    case GPXValueKey::WaterTemperature: return "waterTemperature";
    }
    return "";
}

std::vector<GPXValueKey> GPXValueKeySet::keys() const
{
    std::vector<GPXValueKey> result;
    // The order comes from this array, not from insertion; a selector missing from it would not be
    // listed even with its bit set.
    for (GPXValueKey key : allGPXValueKeys) {
        if (contains(key))
            result.push_back(key);
    }
    return result;
}
