/*
 * Keeps the recently used time zones as a list of identifiers in a store, which is read and
 * written back as a whole. Repeats are found by current name, because stored names pass through
 * TimeZone::fromIdentifier() first.
 */
#include "geotagging/RecentTimeZones.h"

#include "geotagging/GeotaggingStrings.h"

#include <algorithm>

void addRecentTimeZone(RecentTimeZoneStore& store, const std::optional<TimeZone>& zone)
{
    // Stored names may be old names of a zone the list holds under its current name as well.
    QStringList identifiers;
    for (const QString& stored : store.recentTimeZoneIdentifiers()) {
        const auto zone = TimeZone::fromIdentifier(stored);
        // A name that gives no zone is kept as stored, although recentTimeZones() leaves it out.
        const QString identifier = zone ? zone->identifier() : stored;
        if (!identifiers.contains(identifier))
            identifiers.append(identifier);
    }
    if (zone) {
        // Removing first makes this a move: adding C to A, B, C gives C, A, B.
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
        auto zone = TimeZone::fromIdentifier(identifier);
        if (zone && std::find(zones.begin(), zones.end(), *zone) == zones.end())
            zones.push_back(std::move(*zone));
    }
    return zones;
}

void setRecentTimeZones(RecentTimeZoneStore& store, const std::vector<TimeZone>& zones)
{
    // Stores the zones as given, without the trimming or repeat check of addRecentTimeZone().
    QStringList identifiers;
    for (const TimeZone& zone : zones)
        identifiers.append(zone.identifier());
    store.setRecentTimeZoneIdentifiers(identifiers);
}
