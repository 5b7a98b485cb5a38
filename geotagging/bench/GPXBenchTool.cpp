// geotagging_gpx_benchtool generate FILE POINTS | read FILE
// Makes the generated log, or reads it once as the application does and prints the time and memory on standard
// output (where the reader's log line goes too). The GPX reading benchmark runs it as "ours" beside the peers'
// programs, so that every side is timed as one whole process.
#include "geotagging/GPXParser.h"
#include "geotagging/bench/GPXBenchFile.h"
#include "geotagging/bench/GPXBenchMemory.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0)
        return writeBenchGPX(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3])) ? 0 : 1;
    if (argc != 3 || std::strcmp(argv[1], "read") != 0) {
        std::fprintf(stderr, "usage: %s generate FILE POINTS | read FILE\n", argv[0]);
        return 1;
    }
    const std::int64_t heapBefore = GPXBenchMemory::heapBytesInUse();
    const std::int64_t residentBefore = GPXBenchMemory::residentBytes();
    GPXBenchMemory::resetPeak();
    QElapsedTimer timer;
    timer.start();
    GPXParser parser(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])));
    if (!parser.parse())
        return 2;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    timespec threadTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &threadTime);
    const GPXReadDigest read = digestOfRead(*parser.tracks());
    const long long points = read.points;
    const double perPoint = points ? 1.0 / double(points) : 0;
    std::printf("points %lld seconds %.3f points_per_second %.0f heap_B_per_point %.1f "
                         "rss_B_per_point %.1f peak_rss_B_per_point %.1f thread_cpu_seconds %.3f\n",
                 points, seconds, double(points) / seconds,
                 double(GPXBenchMemory::heapBytesInUse() - heapBefore) * perPoint,
                 double(GPXBenchMemory::residentBytes() - residentBefore) * perPoint,
                 double(GPXBenchMemory::peakResidentBytes() - residentBefore) * perPoint,
                 double(threadTime.tv_sec) + double(threadTime.tv_nsec) / 1e9);
    std::printf("digest %llu\n", read.digest);   // after the timing, so that it costs the timed read nothing
    return 0;
}
