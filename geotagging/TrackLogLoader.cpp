#include "geotagging/TrackLogLoader.h"

#include "geotagging/GPXParser.h"

#include <QFile>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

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

// One file's ordered tracks and value set; no tracks when it was unreadable, broken or held none.
struct FileRead {
    std::vector<GPXTrack> tracks;
    GPXValueKeySet trackValueKeyPaths;
};

FileRead readFile(const QUrl& url, const std::atomic<bool>& cancelled)
{
    FileRead read;
    GPXParser parser(url);
    // Read here rather than by the reader so that a cancel also stops a long file part-way; its result is dropped
    // either way.
    QFile file(url.isLocalFile() ? url.toLocalFile() : QString());
    if (!url.isLocalFile() || !file.open(QIODevice::ReadOnly))
        return read;
    const auto source = [&file, &cancelled](char* buffer, qint64 capacity) -> qint64 {
        return cancelled.load() ? GPXParser::kStopped : file.read(buffer, capacity);
    };
    if (!parser.parse(source))
        return read;
    std::optional<std::vector<GPXTrack>> tracks = parser.takeTracks();
    if (!tracks || tracks->empty())
        return read;
    TrackLogLoader::orderFileTracks(*tracks);
    read.tracks = std::move(*tracks);
    if (parser.trackValueKeyPaths())
        read.trackValueKeyPaths = *parser.trackValueKeyPaths();
    return read;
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
    // Each file is read whole by a reader of its own, so the files are read side by side and put together in their
    // given order afterwards: the list and the files named as unreadable are the same as reading one after another.
    std::vector<FileRead> read(std::size_t(files.size()));
    std::atomic<int> next{0};
    std::mutex heard;
    const auto readFiles = [&] {
        for (int i = next++; i < files.size(); i = next++) {
            if (cancelled.load())
                return;
            read[std::size_t(i)] = readFile(files[i], cancelled);
            if (fileRead) {
                const std::lock_guard<std::mutex> lock(heard);
                fileRead(i);
            }
        }
    };
    const int helpers = std::min(int(files.size()), int(std::max(1U, std::thread::hardware_concurrency()))) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(readFiles);
        } catch (const std::system_error&) {
            break; // no thread to be had: the threads there are (this one at least) read every file
        }
    }
    readFiles();
    for (std::thread& thread : threads)
        thread.join();
    if (cancelled.load())
        return std::nullopt;

    TrackLog log;
    for (int i = 0; i < files.size(); ++i) {
        FileRead& file = read[std::size_t(i)];
        if (file.tracks.empty()) {
            log.unreadableFiles.append(files[i]);
            continue;
        }
        log.tracks.insert(log.tracks.end(), std::make_move_iterator(file.tracks.begin()),
                          std::make_move_iterator(file.tracks.end()));
        log.trackValueKeyPaths.unite(file.trackValueKeyPaths);
    }
    return log;
}

} // namespace TrackLogLoader
