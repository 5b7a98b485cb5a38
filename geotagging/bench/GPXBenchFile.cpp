/*
 * Generates GPX logs for benchmarks and condenses what a reader made of them. The path functions
 * settle on a cache folder, run the writer on first use and keep the resulting paths in function
 * statics for the rest of the process. The digest walks parsed tracks in order and reduces them to
 * a point count and a hash, so two reads of one file can be compared by value.
 */
#include "geotagging/bench/GPXBenchFile.h"

#include "geotagging/GPXTrack.h"
#include "platform/core/CLocaleScope.h"

#include <QDir>
#include <QSaveFile>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

bool writeBenchGPX(const QString& path, long long points, int segments)
{
    // Written aside and renamed into place: a benchmark started meanwhile (several may share the cache folder)
    // reads the whole previous file, never a half-written one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="Morvane bench" xmlns="http://www.topografix.com/GPX/1/1" xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1">
 <trk>
  <name>Bench</name>
)");
    const CLocaleScope numbers;  // a log's numbers have a point whatever the user's locale
    // The fixed seed makes the sequence repeat from run to run; it must not be zero, or the shifts
    // would yield zero for ever. Each call gives a whole number from -1000 to 1000.
    unsigned long long state = 88172645463325252ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<int>(state % 2001) - 1000;
    };
    double lat = 47.3769, lon = 8.5417, ele = 408.0;
    // Rounded up so that a remainder opens no extra segment: 10 points in 4 segments give 13 / 4 =
    // 3, hence runs of 3, 3, 3 and 1. The division needs a nonzero segment count.
    const long long perSegment = (points + segments - 1) / segments;
    char buffer[512];
    QByteArray chunk;
    for (long long i = 0; i < points; ++i) {
        if (i % perSegment == 0)
            chunk += i == 0 ? "  <trkseg>\n" : "  </trkseg>\n  <trkseg>\n";
        lat += next() * 1e-8;
        lon += next() * 1e-8;
        ele += next() * 1e-4;
        const long long t = static_cast<long long>(benchGPXStart) + i;
        // Months are 28 days long here, which keeps each date valid: day 30 becomes month 1 + 30 /
        // 28 = 2 and day 1 + 30 % 28 = 3. After 336 days the dates start again in January.
        const long long day = t / 86400 - 18262;  // days since 2020-01-01
        const int length = std::snprintf(
            buffer, sizeof buffer,
            "   <trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2020-%02lld-%02lldT%02lld:%02lld:%02lldZ</time>"
            "<extensions><gpxtpx:TrackPointExtension><gpxtpx:atemp>%.1f</gpxtpx:atemp><gpxtpx:wtemp>%.1f</gpxtpx:wtemp>"
            "<gpxtpx:depth>%.2f</gpxtpx:depth><gpxtpx:hr>%d</gpxtpx:hr><gpxtpx:cad>%d</gpxtpx:cad>"
            "</gpxtpx:TrackPointExtension></extensions></trkpt>\n",
            lat, lon, ele, 1 + day / 28 % 12, 1 + day % 28, t / 3600 % 24, t / 60 % 60, t % 60,
            21.0 + next() * 1e-3, 14.0 + next() * 1e-3, 2.5 + next() * 1e-3, 120 + next() / 50, 80 + next() / 100);
        chunk.append(buffer, length);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "  </trkseg>\n </trk>\n</gpx>\n";
    file.write(chunk);
    // QSaveFile remembers a failed write, so commit then returns false and leaves the previous
    // file in place; the writes above need no checks of their own.
    return file.commit();
}

QString benchDataFolder()
{
    static const QString folder = [] {
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        const QString base = cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : QString::fromLocal8Bit(cache);
        const QString path = base + QStringLiteral("/morvane-bench/geotagging");
        return QDir().mkpath(path) ? path : QString();
    }();
    return folder;
}

QString benchGPXPath(long long points)
{
    static std::map<long long, QString> made;
    auto& path = made[points];
    if (path.isEmpty() && !benchDataFolder().isEmpty()) {
        path = benchDataFolder() + QStringLiteral("/bench-%1.gpx").arg(points);
        // A cleared entry makes the next call for this point count try again.
        if (!writeBenchGPX(path, points))
            path.clear();
    }
    return path;
}

QList<QUrl> benchThreeGPXFiles()
{
    static const QList<QUrl> files = [] {
        QList<QUrl> urls;
        const QString folder = benchDataFolder();
        int n = 0;
        for (long long points : {333'334LL, 333'333LL, 333'333LL}) {
            // The running number keeps the names apart, as the second and third files have the
            // same point count.
            const QString path = QDir(folder).filePath(QStringLiteral("tracklog-%1-%2.gpx").arg(++n).arg(points));
            if (folder.isEmpty() || !writeBenchGPX(path, points))
                return QList<QUrl>{};
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }();
    return files;
}

GPXReadDigest digestOfRead(const std::vector<GPXTrack>& tracks)
{
    GPXReadDigest read;
    std::uint64_t hash = 1469598103934665603ULL;   // FNV-1a over the values' bits
    const auto mix = [&hash](double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 1099511628211ULL;
        }
    };
    for (const GPXTrack& track : tracks) {
        for (const GPXSegment& segment : track.segments) {
            for (const GPXPoint& point : segment.points) {
                ++read.points;
                // Absent values are hashed as -999 or -1 instead of being skipped, so each point
                // adds three values and a lost one changes the digest.
                mix(point.latitude() ? point.latitude()->toDouble() : -999);
                mix(point.longitude() ? point.longitude()->toDouble() : -999);
                mix(point.timestamp().value_or(-1));
            }
        }
    }
    read.digest = hash;
    return read;
}
