#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <vector>

// Writes a GPX 1.1 file of one track with `points` timed points one second apart, each with an elevation and
// track-point extension elements (temperatures, depth, heart rate, cadence), as sports watches write them.
// Returns false when the file cannot be written.
bool writeBenchGPX(const QString& path, long long points, int segments = 4);

// 2020-01-01T00:00:00Z, the time of the first point.
inline constexpr double benchGPXStart = 1577836800;

struct GPXTrack;

// What a reader read, in two numbers: the points and a digest of every point's coordinates and time (in order), so
// that a read can be checked against another of the same file.
struct GPXReadDigest {
    long long points = 0;
    unsigned long long digest = 0;
    bool operator==(const GPXReadDigest&) const = default;
};
GPXReadDigest digestOfRead(const std::vector<GPXTrack>& tracks);

// The folder of generated benchmark data: $XDG_CACHE_HOME/morvane-bench/geotagging (empty when it cannot be made).
QString benchDataFolder();

// Three generated files of a million points in all (333,334, 333,333 and 333,333), written once per process in that
// folder; empty when they cannot be written.
QList<QUrl> benchThreeGPXFiles();

// The generated file in that folder, written once per process (each run starts from the same bytes) and reused
// within it; empty when it cannot be written.
QString benchGPXPath(long long points);
