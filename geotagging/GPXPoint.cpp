/*
 * Implements the parts of a track point kept out of the header: the full constructor, copying, the
 * setters that accept an absent value, and equality. Each absent field has one fixed form:
 * absentBits for a decimal, NaN for the time, a cleared flag for sat, and no text block when no
 * text is present. The setters keep to these forms and operator== relies on them.
 */
#include "geotagging/GPXPoint.h"

#include <cmath>

// A present but empty QString counts as a text, so its block is kept.
bool GPXPoint::Texts::isEmpty() const
{
    for (const auto& value : values) {
        if (value)
            return false;
    }
    return true;
}

// The coordinates go to the two-argument constructor because setValue() ignores them. The rest
// passes through the setters, so a NaN timestamp becomes absent and five absent texts allocate
// nothing.
GPXPoint::GPXPoint(std::optional<Decimal> latitude, std::optional<Decimal> longitude,
                   std::optional<Decimal> altitude, std::optional<Decimal> heading, std::optional<Decimal> speed,
                   std::optional<GPXDate> timestamp, std::optional<QString> name, std::optional<QString> desc,
                   std::optional<QString> cmt, std::optional<QString> basename, std::optional<QString> fix,
                   std::optional<qint64> sat, std::optional<Decimal> dhop, std::optional<Decimal> vhop,
                   std::optional<Decimal> phop, std::optional<Decimal> ambientTemperature,
                   std::optional<Decimal> waterDepth, std::optional<Decimal> waterTemperature)
    : GPXPoint(latitude, longitude)
{
    setAltitude(altitude);
    setHeading(heading);
    setSpeed(speed);
    setTimestamp(timestamp);
    setName(std::move(name));
    setDesc(std::move(desc));
    setCmt(std::move(cmt));
    setBasename(std::move(basename));
    setFix(std::move(fix));
    setSat(sat);
    setDhop(dhop);
    setVhop(vhop);
    setPhop(phop);
    setAmbientTemperature(ambientTemperature);
    setWaterDepth(waterDepth);
    setWaterTemperature(waterTemperature);
}

// Written out because the unique_ptr member rules out a defaulted copy. The texts are cloned, so
// the two points share nothing. A new member must be added here by hand, or copies lose it.
GPXPoint::GPXPoint(const GPXPoint& other)
    : m_timestamp(other.m_timestamp)
    , m_sat(other.m_sat)
    , m_texts(other.m_texts ? std::make_unique<Texts>(*other.m_texts) : nullptr)
    , m_hasSat(other.m_hasSat)
{
    std::copy(std::begin(other.m_values), std::end(other.m_values), std::begin(m_values));
}

GPXPoint& GPXPoint::operator=(const GPXPoint& other)
{
    // The copy is complete before the move replaces anything, so a failed allocation leaves this
    // point unchanged.
    if (this != &other)
        *this = GPXPoint(other);
    return *this;
}


void GPXPoint::storeValue(GPXValueKey key, std::optional<Decimal> value)
{
    m_values[static_cast<int>(key)] = value ? value->bits() : Decimal::absentBits;
}

void GPXPoint::setValue(GPXValueKey key, std::optional<Decimal> value)
{
    if (key == GPXValueKey::Latitude || key == GPXValueKey::Longitude)
        return;
    storeValue(key, value);
}

void GPXPoint::setTimestamp(std::optional<GPXDate> value)
{
    m_timestamp = value && !std::isnan(*value) ? *value : std::nan("");
}

std::optional<qint64> GPXPoint::sat() const
{
    if (!m_hasSat)
        return std::nullopt;
    return m_sat;
}

void GPXPoint::setSat(std::optional<qint64> value)
{
    m_hasSat = value.has_value();
    // Zero is only a filler: sat() checks the flag first, so a present 0 stays distinct from an
    // absent value.
    m_sat = value.value_or(0);
}

std::optional<QString> GPXPoint::text(Text which) const
{
    if (!m_texts)
        return std::nullopt;
    return m_texts->values[static_cast<int>(which)];
}

void GPXPoint::setText(Text which, std::optional<QString> value)
{
    if (!m_texts) {
        if (!value)
            return;
        m_texts = std::make_unique<Texts>();
    }
    m_texts->values[static_cast<int>(which)] = std::move(value);
    // The block goes with its last text: after setName("A") and setName(nullopt) the point equals
    // one that was never named.
    if (m_texts->isEmpty())
        m_texts.reset();
}

std::optional<QString> GPXPoint::name() const { return text(Text::Name); }
std::optional<QString> GPXPoint::desc() const { return text(Text::Desc); }
std::optional<QString> GPXPoint::cmt() const { return text(Text::Cmt); }
std::optional<QString> GPXPoint::basename() const { return text(Text::Basename); }
std::optional<QString> GPXPoint::fix() const { return text(Text::Fix); }
void GPXPoint::setName(std::optional<QString> value) { setText(Text::Name, std::move(value)); }
void GPXPoint::setDesc(std::optional<QString> value) { setText(Text::Desc, std::move(value)); }
void GPXPoint::setCmt(std::optional<QString> value) { setText(Text::Cmt, std::move(value)); }
void GPXPoint::setBasename(std::optional<QString> value) { setText(Text::Basename, std::move(value)); }
void GPXPoint::setFix(std::optional<QString> value) { setText(Text::Fix, std::move(value)); }

bool operator==(const GPXPoint& a, const GPXPoint& b)
{
    if (!std::equal(std::begin(a.m_values), std::end(a.m_values), std::begin(b.m_values)))
        return false;
    // Compared through the accessors because NaN differs from itself: on the raw field, two
    // undated points would never be equal.
    if (a.timestamp() != b.timestamp() || a.sat() != b.sat())
        return false;
    // setText() leaves no empty block behind, so a block on one side alone is a real difference.
    if (!a.m_texts || !b.m_texts)
        return !a.m_texts && !b.m_texts;
    return *a.m_texts == *b.m_texts;
}
