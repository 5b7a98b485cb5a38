#pragma once

#include "platform/maps/places/Placemark.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The places the map data bundles (about 23,000 cities with their countries, the countries and the oceans), read
// once from the map's placemark caches, with a search by name and the reverse look-up of a location. Immutable once
// loaded, so any thread may use it.
class PlaceIndex {
public:
    // The shared index over the bundled data; none when the data is missing or unreadable. Loaded on first use.
    static std::shared_ptr<const PlaceIndex> shared();
    // Where the bundled data is read from; tests point it elsewhere (an empty folder stands for missing data).
    // Replaces the shared index.
    static void setDataFolder(const QString& folder);
    static QString dataFolder();

    // Reads the cache files of a folder; none when the city cache is missing or unreadable.
    static std::shared_ptr<const PlaceIndex> load(const QString& folder);
    // An index over the given places (tests, benchmarks).
    explicit PlaceIndex(std::vector<Placemark> places);

    // Places whose name, or a word of it, begins with the query, ignoring case and accents: those inside the
    // region (when given) first, then by population, at most `limit`.
    std::vector<Placemark> search(const QString& query, const std::optional<CoordinateRegion>& region,
                                  int limit = 12) const;

    // What a location is called, most specific first: the nearest city within 50 km with its country; else the
    // country of the nearest city within 300 km; else, more than 1000 km from any city, the nearest ocean (or
    // Antarctica); else nothing. `nearbyCity`, when given, gets that city within 50 km (none without one), so that a
    // caller wanting its address does not look it up again.
    QStringList placeNames(const Coordinate& coordinate, const Placemark** nearbyCity = nullptr) const;
    // The nearest city within the distance, if any.
    const Placemark* nearestCity(const Coordinate& coordinate, double maxMeters) const;
    std::optional<QString> countryName(const QString& isoCode) const;

    size_t size() const { return m_places.size(); }

private:
    void buildIndexes();

    std::vector<Placemark> m_places;
    std::vector<QString> m_folded;          // folded name per place
    QHash<int, std::vector<int>> m_cells;   // cities by whole-degree cell
    std::vector<int> m_far;                 // oceans and the southern continent
    QHash<QString, QString> m_countryNames; // ISO code → name
};
