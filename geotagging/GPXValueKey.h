#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The decimal fields of a track point, as selectors that read a field from any point.
enum class GPXValueKey : std::uint8_t {
    Latitude,
    Longitude,
    Altitude,
    Heading,
    Speed,
    Dhop,
    Vhop,
    Phop,
    AmbientTemperature,
    WaterDepth,
    WaterTemperature,
};

inline constexpr int gpxValueKeyCount = 11;
inline constexpr std::array<GPXValueKey, gpxValueKeyCount> allGPXValueKeys = {
    GPXValueKey::Latitude, GPXValueKey::Longitude, GPXValueKey::Altitude, GPXValueKey::Heading,
    GPXValueKey::Speed, GPXValueKey::Dhop, GPXValueKey::Vhop, GPXValueKey::Phop,
    GPXValueKey::AmbientTemperature, GPXValueKey::WaterDepth, GPXValueKey::WaterTemperature};

const char* gpxValueKeyName(GPXValueKey key);  // the field's name: "latitude", "ambientTemperature"…

// The value set of a track log (`trackValueKeyPaths`): which decimal fields occur in it.
class GPXValueKeySet {
public:
    GPXValueKeySet() = default;
    GPXValueKeySet(std::initializer_list<GPXValueKey> keys)
    {
        for (GPXValueKey key : keys)
            insert(key);
    }

    void insert(GPXValueKey key) { m_bits |= bit(key); }
    void remove(GPXValueKey key) { m_bits &= static_cast<std::uint16_t>(~bit(key)); }
    bool contains(GPXValueKey key) const { return (m_bits & bit(key)) != 0; }
    bool isEmpty() const { return m_bits == 0; }
    int size() const { return __builtin_popcount(m_bits); }
    void unite(const GPXValueKeySet& other) { m_bits |= other.m_bits; }
    std::vector<GPXValueKey> keys() const;  // in declaration order

    friend bool operator==(const GPXValueKeySet&, const GPXValueKeySet&) = default;

private:
    static std::uint16_t bit(GPXValueKey key) { return static_cast<std::uint16_t>(1u << static_cast<int>(key)); }
    std::uint16_t m_bits = 0;
};
