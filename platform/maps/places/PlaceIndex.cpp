/*
 * Turns the map's placemark caches into an in-memory index that answers name searches and reverse
 * look-ups. load reads the records, converts them to Placemarks and gives them to the constructor,
 * where buildIndexes derives the folded names, the city cells and the list of far places. These
 * hold positions in m_places, so that vector must keep its order afterwards. search scans the
 * folded names, while nearestCity visits only the cells within reach and placeNames calls it with
 * growing distances. shared keeps one index per process behind a mutex.
 */
#include "platform/maps/places/PlaceIndex.h"

#include "platform/maps/places/TextFolding.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// The placemark cache format of the bundled map data: a magic number, a version, then records until the end.
constexpr quint32 kCacheMagic = 0x31415926;
// Octal, so 13 in decimal.
constexpr qint32 kCacheVersion = 015;

struct CacheRecord {
    QString name;
    double longitude = 0; // radians
    double latitude = 0;
    QString role;
    QString countryCode;
    QString state;
    qint64 population = 0;
};

std::optional<std::vector<CacheRecord>> readCache(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    quint32 magic = 0;
    qint32 version = 0;
    in >> magic >> version;
    // A newer version than this is accepted, an older one is not.
    if (in.status() != QDataStream::Ok || magic != kCacheMagic || version < kCacheVersion)
        return std::nullopt;
    // Governs how the strings and numbers of the records are decoded, so it has to be set before
    // the first of them is read.
    in.setVersion(QDataStream::Qt_4_2);
    std::vector<CacheRecord> records;
    while (!in.atEnd()) {
        CacheRecord r;
        // The locals from here on are not kept, but they must be read in their place, or the
        // fields after them would be taken from the wrong bytes.
        QString description;
        double altitude = 0;
        double area = 0;
        qint16 gmt = 0;
        qint8 dst = 0;
        in >> r.name >> r.longitude >> r.latitude >> altitude >> r.role >> description >> r.countryCode >> r.state
            >> area >> r.population >> gmt >> dst;
        if (in.status() != QDataStream::Ok)
            return std::nullopt; // a truncated file is no data rather than half of it
        records.push_back(std::move(r));
    }
    return records;
}

Coordinate degreesOf(const CacheRecord& r)
{
    constexpr double kDegrees = 180 / std::numbers::pi;
    return {r.latitude * kDegrees, r.longitude * kDegrees};
}

// Packs a cell's south-west corner into one number: latitude 48, longitude 2 gives 138 * 1000 +
// 182 = 138182. Longitudes from -180 to 179 fill 0 to 359, so rows do not overlap.
int cellKey(int latitude, int longitude) { return (latitude + 90) * 1000 + (longitude + 180); }

// Guards the three variables below.
std::mutex sharedMutex;
QString sharedFolder = QStringLiteral("/usr/share/marble/data/placemarks");
std::shared_ptr<const PlaceIndex> sharedIndex;
bool sharedLoaded = false;

} // namespace

std::shared_ptr<const PlaceIndex> PlaceIndex::shared()
{
    // Held during the load as well, so threads that ask first at the same moment wait for one read
    // instead of each doing their own.
    std::lock_guard lock(sharedMutex);
    if (!sharedLoaded) {
        sharedIndex = load(sharedFolder);
        // Set also when the load gave nothing: missing data is not looked for again until
        // setDataFolder clears the flag.
        sharedLoaded = true;
    }
    return sharedIndex;
}

void PlaceIndex::setDataFolder(const QString& folder)
{
    std::lock_guard lock(sharedMutex);
    sharedFolder = folder;
    // Drops only this reference. Callers that hold the old index keep it alive, and the next call
    // of shared reads the new folder.
    sharedIndex.reset();
    sharedLoaded = false;
}

QString PlaceIndex::dataFolder()
{
    std::lock_guard lock(sharedMutex);
    return sharedFolder;
}

std::shared_ptr<const PlaceIndex> PlaceIndex::load(const QString& folder)
{
    const QDir dir(folder);
    const std::optional<std::vector<CacheRecord>> cities = readCache(dir.filePath(QStringLiteral("cityplacemarks.cache")));
    if (!cities || cities->empty())
        return nullptr;
    // Without the boundary file the index still works, but its cities have no country names and
    // there are no oceans to fall back on.
    const std::vector<CacheRecord> boundaries =
        readCache(dir.filePath(QStringLiteral("boundaryplacemarks.cache"))).value_or(std::vector<CacheRecord>());

    // Collected first, because a city's record carries only the country's code.
    QHash<QString, QString> countries;
    for (const CacheRecord& r : boundaries) {
        if (r.role == QLatin1String("S") && !r.countryCode.isEmpty())
            countries.insert(r.countryCode, r.name);
    }
    std::vector<Placemark> places;
    places.reserve(cities->size() + boundaries.size());
    for (const CacheRecord& r : boundaries) {
        Placemark p;
        p.name = r.name;
        p.coordinate = degreesOf(r);
        p.population = std::max<qint64>(0, r.population);
        if (r.role == QLatin1String("S")) {
            p.kind = Placemark::Kind::Country;
            p.country = r.name;
            if (!r.countryCode.isEmpty())
                p.isoCountryCode = r.countryCode;
        } else if (r.role == QLatin1String("O")) {
            p.kind = Placemark::Kind::Ocean;
        } else if (r.role == QLatin1String("K")) {
            p.kind = Placemark::Kind::Continent;
        } else {
            // Boundaries of any other role are left out of the index.
            continue;
        }
        places.push_back(std::move(p));
    }
    for (const CacheRecord& r : *cities) {
        Placemark p;
        p.name = r.name;
        p.coordinate = degreesOf(r);
        p.kind = Placemark::Kind::City;
        p.locality = r.name;
        if (!r.state.isEmpty())
            p.administrativeArea = r.state;
        if (!r.countryCode.isEmpty()) {
            p.isoCountryCode = r.countryCode;
            // A city whose code has no country record keeps the code and goes without a country
            // name.
            if (const auto name = countries.constFind(r.countryCode); name != countries.constEnd())
                p.country = *name;
        }
        p.population = std::max<qint64>(0, r.population);
        places.push_back(std::move(p));
    }
    auto index = std::make_shared<PlaceIndex>(std::move(places));
    // Replaces the names the constructor gathered from the places. There the first country with a
    // code wins, here the last, so countryName agrees with the country given to the cities.
    index->m_countryNames = std::move(countries);
    return index;
}

PlaceIndex::PlaceIndex(std::vector<Placemark> places) : m_places(std::move(places))
{
    buildIndexes();
}

void PlaceIndex::buildIndexes()
{
    m_folded.reserve(m_places.size());
    for (int i = 0; i < int(m_places.size()); ++i) {
        const Placemark& p = m_places[size_t(i)];
        m_folded.push_back(Places::fold(p.name));
        if (p.kind == Placemark::Kind::City) {
            // Rounds down, not towards zero: -0.5 belongs to cell -1. Truncation would put it in
            // cell 0 together with 0.5.
            const int lat = int(std::floor(p.coordinate.latitude));
            const int lon = int(std::floor(p.coordinate.longitude));
            m_cells[cellKey(lat, lon)].push_back(i);
        } else if (p.kind == Placemark::Kind::Ocean
                   || (p.kind == Placemark::Kind::Continent && p.coordinate.latitude < -60)) {
            m_far.push_back(i);
        }
        if (p.kind == Placemark::Kind::Country && p.isoCountryCode && !m_countryNames.contains(*p.isoCountryCode))
            m_countryNames.insert(*p.isoCountryCode, p.name);
    }
}

namespace {

// Looks for the query at the start or right after a character that is neither letter nor digit. In
// "new york", "york" is found at 4 after a space and matches; "ork" at 5 follows a letter and does
// not.
bool wordStartsWith(const QString& folded, const QString& query)
{
    if (folded.startsWith(query))
        return true;
    for (int at = folded.indexOf(query, 1); at > 0; at = folded.indexOf(query, at + 1)) {
        if (!folded.at(at - 1).isLetterOrNumber())
            return true;
    }
    return false;
}

bool regionContains(const CoordinateRegion& region, const Coordinate& c)
{
    const double dLat = std::abs(c.latitude - region.center.latitude);
    double dLon = std::abs(c.longitude - region.center.longitude);
    // Takes the shorter way round the globe: 179 and -179 differ by 358, which becomes 2.
    if (dLon > 180)
        dLon = 360 - dLon;
    return dLat <= region.span.latitudeDelta / 2 && dLon <= region.span.longitudeDelta / 2;
}

} // namespace

std::vector<Placemark> PlaceIndex::search(const QString& query, const std::optional<CoordinateRegion>& region,
                                          int limit) const
{
    const QString folded = Places::fold(query.trimmed());
    // An empty query is a prefix of every name and would match them all.
    if (folded.isEmpty() || limit <= 0)
        return {};
    struct Hit {
        int index;
        bool inside;
        bool exact;
    };
    std::vector<Hit> hits;
    for (int i = 0; i < int(m_places.size()); ++i) {
        const Placemark& p = m_places[size_t(i)];
        // Continents are in the index for placeNames but are not offered as search results.
        if (p.kind != Placemark::Kind::City && p.kind != Placemark::Kind::Country && p.kind != Placemark::Kind::Ocean)
            continue;
        if (!wordStartsWith(m_folded[size_t(i)], folded))
            continue;
        hits.push_back({i, region && regionContains(*region, p.coordinate), m_folded[size_t(i)] == folded});
    }
    // Inside the region comes before an exact name, and an exact name before population: a small
    // place called just like the query precedes a big city that merely begins with it. The final
    // comparison by position gives equal places a fixed order, which partial_sort alone does not
    // promise.
    const auto better = [&](const Hit& a, const Hit& b) {
        if (a.inside != b.inside)
            return a.inside;
        if (a.exact != b.exact)
            return a.exact;
        const Placemark& pa = m_places[size_t(a.index)];
        const Placemark& pb = m_places[size_t(b.index)];
        if (pa.population != pb.population)
            return pa.population > pb.population;
        return a.index < b.index;
    };
    const size_t count = std::min(hits.size(), size_t(limit));
    std::partial_sort(hits.begin(), hits.begin() + ptrdiff_t(count), hits.end(), better);
    std::vector<Placemark> results;
    results.reserve(count);
    for (size_t i = 0; i < count; ++i)
        results.push_back(m_places[size_t(hits[i].index)]);
    return results;
}

// The result points into m_places, so it is valid only as long as the index lives.
const Placemark* PlaceIndex::nearestCity(const Coordinate& coordinate, double maxMeters) const
{
    if (!coordinate.isValid())
        return nullptr;
    // One degree of latitude is about 111 km; widen the longitude reach towards the poles.
    const int latReach = int(std::ceil(maxMeters / 111000.0)) + 1;
    // The floor keeps the division below from blowing up at the poles. For 300 km at latitude 60
    // the cosine is 0.5, so the reach is 6 + 1 = 7 columns, against 3 + 1 = 4 rows. The extra one
    // is there because the location may lie anywhere in its own cell.
    const double cosLat = std::max(0.05, std::cos(coordinate.latitude * std::numbers::pi / 180));
    const int lonReach = std::min(180, int(std::ceil(maxMeters / (111000.0 * cosLat))) + 1);
    const int lat0 = int(std::floor(coordinate.latitude));
    const int lon0 = int(std::floor(coordinate.longitude));
    const Placemark* best = nullptr;
    double bestDistance = maxMeters;
    // No place is nearer than the meridian arc between its latitude and the location's: rows of cells and places
    // beyond the best distance that way are passed over without the trigonometry (a metre of margin for rounding).
    constexpr double kMetersPerDegree = 6371008.8 * std::numbers::pi / 180;
    const auto beyond = [&](double degrees) { return degrees * kMetersPerDegree - 1 > bestDistance; };
    for (int lat = std::max(-90, lat0 - latReach); lat <= std::min(89, lat0 + latReach); ++lat) {
        // The gap to the row's nearer edge, zero inside the row. From latitude 48.5 the row at 50
        // is 1.5 degrees off, about 167 km, and is skipped in a 50 km search.
        if (beyond(std::max({0.0, lat - coordinate.latitude, coordinate.latitude - (lat + 1)})))
            continue;
        for (int dLon = -lonReach; dLon <= lonReach; ++dLon) {
            int lon = lon0 + dLon;
            // Wraps across the date line: 181 becomes -179 and -181 becomes 179. The added 360 is
            // needed because % keeps the sign of a negative number.
            lon = ((lon + 180) % 360 + 360) % 360 - 180;
            const auto cell = m_cells.constFind(cellKey(lat, lon));
            if (cell == m_cells.constEnd())
                continue;
            for (int index : *cell) {
                const Placemark& p = m_places[size_t(index)];
                if (beyond(std::abs(p.coordinate.latitude - coordinate.latitude)))
                    continue;
                const double d = MapGeometry::distanceInMeters(coordinate, p.coordinate);
                // A city exactly at the limit counts. Each hit lowers bestDistance, which lets
                // beyond pass over more of what remains.
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = &p;
                }
            }
        }
    }
    return best;
}

std::optional<QString> PlaceIndex::countryName(const QString& isoCode) const
{
    const auto name = m_countryNames.constFind(isoCode);
    if (name == m_countryNames.constEnd())
        return std::nullopt;
    return *name;
}

QStringList PlaceIndex::placeNames(const Coordinate& coordinate, const Placemark** nearbyCity) const
{
    // Cleared first, so that every return without a city within 50 km leaves the caller a null
    // pointer.
    if (nearbyCity)
        *nearbyCity = nullptr;
    if (!coordinate.isValid())
        return {};
    if (const Placemark* city = nearestCity(coordinate, 50000)) {
        if (nearbyCity)
            *nearbyCity = city;
        QStringList names{city->name};
        if (city->country)
            names.append(*city->country);
        return names;
    }
    // A city 120 km away gives only its country, or an empty list if that is not known.
    if (const Placemark* city = nearestCity(coordinate, 300000))
        return city->country ? QStringList{*city->country} : QStringList();
    // Between 300 and 1000 km from the nearest city the location stays unnamed.
    if (nearestCity(coordinate, 1000000))
        return {};
    const Placemark* nearest = nullptr;
    double nearestDistance = 0;
    // Distances go to each place's single point, not to its shores. With no far places the list
    // stays empty.
    for (int index : m_far) {
        const Placemark& p = m_places[size_t(index)];
        const double d = MapGeometry::distanceInMeters(coordinate, p.coordinate);
        if (!nearest || d < nearestDistance) {
            nearest = &p;
            nearestDistance = d;
        }
    }
    return nearest ? QStringList{nearest->name} : QStringList();
}
