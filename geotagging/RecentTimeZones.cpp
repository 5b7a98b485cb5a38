#include "geotagging/RecentTimeZones.h"

#include "geotagging/GeotaggingStrings.h"

void addRecentTimeZone(RecentTimeZoneStore& store, const std::optional<TimeZone>& zone)
{
    QStringList identifiers;
    for (const QString& identifier : store.recentTimeZoneIdentifiers()) {
        if (!identifiers.contains(identifier))
            identifiers.append(identifier);
    }
    if (zone) {
        identifiers.removeAll(zone->identifier());
        identifiers.prepend(zone->identifier());
    }
    while (identifiers.size() > GeotaggingStrings::recentTimeZoneLimit)
        identifiers.removeLast();
    store.setRecentTimeZoneIdentifiers(identifiers);
}

std::vector<TimeZone> recentTimeZones(const RecentTimeZoneStore& store)
{
    std::vector<TimeZone> zones;
    for (const QString& identifier : store.recentTimeZoneIdentifiers()) {
        if (auto zone = TimeZone::fromIdentifier(identifier))
            zones.push_back(std::move(*zone));
    }
    return zones;
}

void setRecentTimeZones(RecentTimeZoneStore& store, const std::vector<TimeZone>& zones)
{
    QStringList identifiers;
    for (const TimeZone& zone : zones)
        identifiers.append(zone.identifier());
    store.setRecentTimeZoneIdentifiers(identifiers);
}
