#include "geotagging/TrackLogLoader.h"

#include "geotagging/GPXParser.h"

#include <QFile>

#include <algorithm>
#include <numeric>

namespace {

// Undated elements first, last in the file first; then by begin, end and file order.
template <class T> void orderByDates(std::vector<T>& items)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&items](std::size_t a, std::size_t b) {
        const T& x = items[a];
        const T& y = items[b];
        if (!x.beginDate || !y.beginDate) {
            if (x.beginDate || y.beginDate)
                return !x.beginDate;
            return a > b;
        }
        if (*x.beginDate != *y.beginDate)
            return *x.beginDate < *y.beginDate;
        const double xEnd = x.endDate.value_or(*x.beginDate);
        const double yEnd = y.endDate.value_or(*y.beginDate);
        return xEnd < yEnd;
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

void orderPoints(GPXSegment& segment)
{
    const std::size_t n = segment.points.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&segment](std::size_t a, std::size_t b) {
        const std::optional<GPXDate> x = segment.points[a].timestamp();
        const std::optional<GPXDate> y = segment.points[b].timestamp();
        if (!x || !y) {
            if (x || y)
                return !x;
            return a > b;
        }
        return *x < *y;
    });
    if (std::is_sorted(order.begin(), order.end()))
        return;
    const bool withTimes = segment.times.size() == n;
    GPXPoints points;
    points.reserve(n);
    GPXTimes times;
    if (withTimes)
        times.reserve(n);
    for (std::size_t index : order) {
        points.push_back(std::move(segment.points[index]));
        if (withTimes)
            times.push_back(segment.times[index]);
    }
    segment.points = std::move(points);
    if (withTimes)
        segment.times = std::move(times);
}

} // namespace

namespace TrackLogLoader {

void orderFileTracks(std::vector<GPXTrack>& tracks)
{
    for (GPXTrack& track : tracks)
        for (GPXSegment& segment : track.segments)
            orderPoints(segment);
    for (GPXTrack& track : tracks)
        orderByDates(track.segments);
    orderByDates(tracks);
}

std::optional<TrackLog> load(const QList<QUrl>& files, const std::atomic<bool>& cancelled,
                             const std::function<void(int fileIndex)>& fileRead)
{
    TrackLog log;
    for (int i = 0; i < files.size(); ++i) {
        if (cancelled.load())
            return std::nullopt;
        GPXParser parser(files[i]);
        std::optional<std::vector<GPXTrack>> tracks;
        // Read here rather than by the reader so that a cancel also stops a long file part-way; its result is
        // dropped either way.
        QFile file(files[i].isLocalFile() ? files[i].toLocalFile() : QString());
        const bool opened = files[i].isLocalFile() && file.open(QIODevice::ReadOnly);
        const auto source = [&file, &cancelled](char* buffer, qint64 capacity) -> qint64 {
            return cancelled.load() ? -1 : file.read(buffer, capacity);
        };
        if (opened && parser.parse(source))
            tracks = parser.takeTracks();
        if (!tracks || tracks->empty()) {
            log.unreadableFiles.append(files[i]);
        } else {
            orderFileTracks(*tracks);
            log.tracks.insert(log.tracks.end(), std::make_move_iterator(tracks->begin()),
                              std::make_move_iterator(tracks->end()));
            if (parser.trackValueKeyPaths())
                log.trackValueKeyPaths.unite(*parser.trackValueKeyPaths());
        }
        if (fileRead)
            fileRead(i);
    }
    if (cancelled.load())
        return std::nullopt;
    return log;
}

} // namespace TrackLogLoader
