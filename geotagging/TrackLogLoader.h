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

// Reads the files side by side on the calling thread and helper threads, each file whole by a reader of its own,
// and puts them together in their given order; looks at `cancelled` before each file and while reading one; none
// when it was set. `fileRead` (optional) hears after each file, one call at a time, in the order the files finish.
std::optional<TrackLog> load(const QList<QUrl>& files, const std::atomic<bool>& cancelled,
                             const std::function<void(int fileIndex)>& fileRead = {});

} // namespace TrackLogLoader
