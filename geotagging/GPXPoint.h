#pragma once

#include "geotagging/Decimal.h"
#include "geotagging/GPXValueKey.h"

#include <QString>

#include <cmath>

#include <memory>
#include <optional>

// An instant: seconds since 1970-01-01T00:00:00 UTC.
using GPXDate = double;

// One track point or waypoint, a plain value. Its eleven decimals and its time are kept one word each, the rarely
// written texts in one block made only when a text is present, so that a long track log stays compact.
class GPXPoint {
public:
    GPXPoint() : GPXPoint(std::nullopt, std::nullopt) {}
    // Inline, as the setters for present values below.
    GPXPoint(std::optional<Decimal> latitude, std::optional<Decimal> longitude) : m_timestamp(std::nan(""))
    {
        for (auto& value : m_values)
            value = Decimal::absentBits;
        m_values[static_cast<int>(GPXValueKey::Latitude)] = latitude ? latitude->bits() : Decimal::absentBits;
        m_values[static_cast<int>(GPXValueKey::Longitude)] = longitude ? longitude->bits() : Decimal::absentBits;
    }
    GPXPoint(std::optional<Decimal> latitude, std::optional<Decimal> longitude, std::optional<Decimal> altitude,
             std::optional<Decimal> heading, std::optional<Decimal> speed, std::optional<GPXDate> timestamp,
             std::optional<QString> name, std::optional<QString> desc, std::optional<QString> cmt,
             std::optional<QString> basename, std::optional<QString> fix, std::optional<qint64> sat,
             std::optional<Decimal> dhop, std::optional<Decimal> vhop, std::optional<Decimal> phop,
             std::optional<Decimal> ambientTemperature, std::optional<Decimal> waterDepth,
             std::optional<Decimal> waterTemperature);
    GPXPoint(const GPXPoint& other);
    GPXPoint(GPXPoint&& other) noexcept = default;
    GPXPoint& operator=(const GPXPoint& other);
    GPXPoint& operator=(GPXPoint&& other) noexcept = default;
    ~GPXPoint() = default;

    // Reads any decimal field; `latitude` and `longitude` are fixed at construction.
    std::optional<Decimal> value(GPXValueKey key) const
    {
        const std::uint64_t bits = m_values[static_cast<int>(key)];
        if (bits == Decimal::absentBits)
            return std::nullopt;
        return Decimal::fromBits(bits);
    }

    std::optional<Decimal> latitude() const { return value(GPXValueKey::Latitude); }
    std::optional<Decimal> longitude() const { return value(GPXValueKey::Longitude); }
    std::optional<Decimal> altitude() const { return value(GPXValueKey::Altitude); }
    std::optional<Decimal> heading() const { return value(GPXValueKey::Heading); }
    std::optional<Decimal> speed() const { return value(GPXValueKey::Speed); }
    std::optional<Decimal> dhop() const { return value(GPXValueKey::Dhop); }
    std::optional<Decimal> vhop() const { return value(GPXValueKey::Vhop); }
    std::optional<Decimal> phop() const { return value(GPXValueKey::Phop); }
    std::optional<Decimal> ambientTemperature() const { return value(GPXValueKey::AmbientTemperature); }
    std::optional<Decimal> waterDepth() const { return value(GPXValueKey::WaterDepth); }
    std::optional<Decimal> waterTemperature() const { return value(GPXValueKey::WaterTemperature); }
    std::optional<GPXDate> timestamp() const
    {
        if (m_timestamp != m_timestamp)  // NaN: absent
            return std::nullopt;
        return m_timestamp;
    }
    std::optional<qint64> sat() const;
    std::optional<QString> name() const;
    std::optional<QString> desc() const;
    std::optional<QString> cmt() const;
    std::optional<QString> basename() const;
    std::optional<QString> fix() const;

    bool hasCoordinates() const { return latitude() && longitude(); }

    void setAltitude(std::optional<Decimal> value) { setValue(GPXValueKey::Altitude, value); }
    void setHeading(std::optional<Decimal> value) { setValue(GPXValueKey::Heading, value); }
    void setSpeed(std::optional<Decimal> value) { setValue(GPXValueKey::Speed, value); }
    void setDhop(std::optional<Decimal> value) { setValue(GPXValueKey::Dhop, value); }
    void setVhop(std::optional<Decimal> value) { setValue(GPXValueKey::Vhop, value); }
    void setPhop(std::optional<Decimal> value) { setValue(GPXValueKey::Phop, value); }
    void setAmbientTemperature(std::optional<Decimal> value) { setValue(GPXValueKey::AmbientTemperature, value); }
    void setWaterDepth(std::optional<Decimal> value) { setValue(GPXValueKey::WaterDepth, value); }
    void setWaterTemperature(std::optional<Decimal> value) { setValue(GPXValueKey::WaterTemperature, value); }
    // Writes a decimal field other than the coordinates (which stay as constructed).
    void setValue(GPXValueKey key, std::optional<Decimal> value);
    void setTimestamp(std::optional<GPXDate> value);
    // The same for a present value, inline: the reader calls them for every point, and an optional passed to a
    // function is stored a byte at a time and loaded as a word, which stalls the load.
    void setValue(GPXValueKey key, Decimal value)
    {
        if (key != GPXValueKey::Latitude && key != GPXValueKey::Longitude)
            m_values[static_cast<int>(key)] = value.bits();
    }
    void setTimestamp(GPXDate value) { m_timestamp = std::isnan(value) ? std::nan("") : value; }
    void setSat(std::optional<qint64> value);
    void setName(std::optional<QString> value);
    void setDesc(std::optional<QString> value);
    void setCmt(std::optional<QString> value);
    void setBasename(std::optional<QString> value);
    void setFix(std::optional<QString> value);

    friend bool operator==(const GPXPoint& a, const GPXPoint& b);
    friend bool operator!=(const GPXPoint& a, const GPXPoint& b) { return !(a == b); }

private:
    struct Texts {
        std::optional<QString> values[5];
        bool isEmpty() const;
        friend bool operator==(const Texts&, const Texts&) = default;
    };
    enum class Text { Name, Desc, Cmt, Basename, Fix };
    std::optional<QString> text(Text which) const;
    void setText(Text which, std::optional<QString> value);
    void storeValue(GPXValueKey key, std::optional<Decimal> value);

    std::uint64_t m_values[gpxValueKeyCount];
    GPXDate m_timestamp;  // NaN when absent: no instant is NaN
    qint64 m_sat = 0;
    std::unique_ptr<Texts> m_texts;
    bool m_hasSat = false;
};
