#pragma once

#include "geotagging/GPXTrack.h"
#include "geotagging/GPXValueKey.h"

#include <QList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// A loaded track log: the tracks of every readable file, file after file, with the value set, and the files that
// gave no tracks (unreadable, broken, empty), so that the user can be told which.
struct TrackLog {
    std::vector<GPXTrack> tracks;
    GPXValueKeySet trackValueKeyPaths;
    QList<QUrl> unreadableFiles;
};

namespace TrackLogLoader {

// Puts one file's tracks in order: the points of each segment (untimed ones first, in reverse file order, then by
// time), then each track's segments, then the tracks (undated first, in reverse file order, then by begin date, end
// date and file order).
void orderFileTracks(std::vector<GPXTrack>& tracks);

// Reads the files one after another on the calling thread, looking at `cancelled` before each file; none when it
// was set. `fileRead` (optional) hears after each file, for progress and tests.
std::optional<TrackLog> load(const QList<QUrl>& files, const std::atomic<bool>& cancelled,
                             const std::function<void(int fileIndex)>& fileRead = {});

} // namespace TrackLogLoader
