/*
 * Wraps ICU's time zones in a small value that holds only names. makeZone() decides whether ICU
 * knows an identifier, and fromIdentifier() builds on it, trying fixed offsets next and then
 * settling on the current name; the other lookups go through fromIdentifier(). No ICU object is
 * kept, so secondsFromGMT() makes one from the identifier on each call.
 */
#include "geotagging/TimeZone.h"

#include "geotagging/TimeZoneNames.h"
#include "platform/photos/PHTimeZoneIdentifier.h"

#include <unicode/strenum.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    // Both string types hold UTF-16, so the code units are taken over without conversion.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<std::int32_t>(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::unique_ptr<icu::TimeZone> makeZone(const QString& identifier)
{
    if (identifier.isEmpty())
        return nullptr;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(identifier)));
    // ICU answers an unknown name with its "unknown" zone, not with null. Without this comparison
    // a misspelt name would pass as a zone that behaves like GMT.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return nullptr;
    return zone;
}

} // namespace

std::optional<TimeZone> TimeZone::fromIdentifier(const QString& identifier)
{
    auto zone = makeZone(identifier);
    if (!zone) {
        // A fixed offset in a form the time library has no name for, as libraries stored a camera's offset
        // ("UTC+02:00"): the zone of that offset, under the name the library writes today.
        if (const std::optional<int> offset = PHTimeZoneIdentifier::fixedOffset(identifier))
            zone = makeZone(PHTimeZoneIdentifier::forOffset(*offset));
    }
    if (!zone)
        return std::nullopt;
    icu::UnicodeString id;
    zone->getID(id);
    return TimeZone(TimeZoneNames::system().currentName(fromUnicode(id)));
}

std::optional<TimeZone> TimeZone::fromAbbreviation(const QString& abbreviation)
{
    for (const auto& [key, identifier] : abbreviationTable()) {
        if (key == abbreviation)
            return fromIdentifier(identifier);
    }
    return std::nullopt;
}

std::optional<TimeZone> TimeZone::fromAbbreviationOrIdentifier(const QString& text)
{
    // The table goes first, so it settles a text that is both an abbreviation and an identifier.
    auto zone = fromAbbreviation(text);
    if (!zone)
        zone = fromIdentifier(text);
    if (zone)
        zone->setPreferredName(text);
    return zone;
}

TimeZone TimeZone::systemTimeZone()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone)
        zone->getID(id);
    // GMT stands in when the host's zone gives no usable identifier, so the caller gets a zone in
    // either case.
    return fromIdentifier(fromUnicode(id)).value_or(TimeZone(QStringLiteral("GMT")));
}

QStringList TimeZone::knownTimeZoneIdentifiers()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> identifiers(icu::TimeZone::createTimeZoneIDEnumeration(
        UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    QStringList result;
    if (U_FAILURE(status) || !identifiers)
        return result;
    // The time library lists some zones under their old names; the list shows each under its current one.
    const TimeZoneNames& names = TimeZoneNames::system();
    while (const icu::UnicodeString* identifier = identifiers->snext(status)) {
        if (U_FAILURE(status))
            break;
        const QString current = names.currentName(fromUnicode(*identifier));
        // Several listed names can share one current name; it is added once, at its first place.
        if (!result.contains(current))
            result.append(current);
    }
    return result;
}

QString TimeZone::displayName() const
{
    // The sign is turned after this choice, so a preferred name such as "Etc/GMT+5" is rewritten
    // as well.
    const QString name = m_preferredName && !m_preferredName->isEmpty() ? *m_preferredName : m_identifier;
    static const QString west = QStringLiteral("Etc/GMT+");
    static const QString east = QStringLiteral("Etc/GMT-");
    if (name.startsWith(west))
        return QStringLiteral("GMT-") + name.mid(west.size());
    if (name.startsWith(east))
        return QStringLiteral("GMT+") + name.mid(east.size());
    return name;
}

int TimeZone::secondsFromGMT(double instant) const
{
    const auto zone = makeZone(m_identifier);
    if (!zone)
        return 0;
    std::int32_t raw = 0;
    std::int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU works in milliseconds, and `false` marks the instant as UTC, not local time. A raw
    // offset of 3600000 plus 3600000 of daylight saving gives 7200 seconds.
    zone->getOffset(instant * 1000.0, false, raw, daylight, status);
    return U_FAILURE(status) ? 0 : (raw + daylight) / 1000;
}
