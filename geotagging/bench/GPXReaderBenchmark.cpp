// Reading the generated million-point GPX log: against the XML layer's own limit (bare expat on the same file),
// against gpsbabel reading only and reading and writing, and the memory the result holds per point. Every side is
// one whole process on the same cached file, ours and the peer's in alternating rounds.
#include "geotagging/GPXParser.h"
#include "geotagging/bench/GPXBenchFile.h"
#include "geotagging/bench/GPXBenchMemory.h"

#include "bench/support/BenchSummary.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr long long benchPoints = 1'000'000;

long long countPoints(const std::vector<GPXTrack>& tracks)
{
    long long points = 0;
    for (const GPXTrack& track : tracks) {
        for (const GPXSegment& segment : track.segments)
            points += static_cast<long long>(segment.points.size());
    }
    return points;
}

// The helper programs live beside this one, in tools/.
std::string toolPath(const char* name)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    return folder + "tools/" + name;
}

std::string benchFile(benchmark::State& state)
{
    const QString path = benchGPXPath(benchPoints);
    benchsummary::check(state, !path.isEmpty(), "cannot write the generated log");
    return path.toStdString();
}

std::string describeFile(const std::string& path)
{
    return "the generated " + std::to_string(benchPoints / 1'000'000) + "M-point log ("
        + std::to_string((QFileInfo(QString::fromStdString(path)).size() + 500'000) / 1'000'000) + " MB)";
}

void setCounters(benchmark::State& state, const benchsummary::Paired& paired)
{
    state.counters["ours_median_s"] = paired.ours.median;
    state.counters["ours_min_s"] = paired.ours.min;
    state.counters["ours_max_s"] = paired.ours.max;
    state.counters["peer_median_s"] = paired.peer.median;
    state.counters["ratio_median"] = paired.ratio.median;
    state.counters["ratio_min"] = paired.ratio.min;
    state.counters["ratio_max"] = paired.ratio.max;
}

// What this process reads of the file (once, untimed): every read the comparisons time must read the same.
const GPXReadDigest& referenceRead(const std::string& path)
{
    static const GPXReadDigest read = [&path] {
        GPXParser parser(QUrl::fromLocalFile(QString::fromStdString(path)));
        const bool parsed = parser.parse();
        std::fflush(stdout);
        return parsed && parser.tracks() ? digestOfRead(*parser.tracks()) : GPXReadDigest{};
    }();
    return read;
}

// Ours: the benchmark tool reading the file as the application does, start to end of its process, its report
// written to a file.
bool readOurs(const std::string& path, const std::string& report)
{
    return benchsummary::runProcess({toolPath("geotagging_gpx_benchtool"), "read", path}, report) == 0;
}

// Whether the tool's report says it read every point of the file as this process did.
bool readAsReference(const std::string& path, const std::string& report)
{
    QFile file(QString::fromStdString(report));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    GPXReadDigest read;
    const int points = text.indexOf("points ");
    const int digest = text.indexOf("digest ");
    if (points < 0 || digest < 0)
        return false;
    read.points = text.mid(points + 7, text.indexOf(' ', points + 7) - points - 7).toLongLong();
    read.digest = text.mid(digest + 7).trimmed().toULongLong();
    return read == referenceRead(path);
}

struct Comparison {
    const char* figure;
    std::vector<std::string> peer;  // argv, the file in place of "FILE"
    std::string peerWork;           // the row's description of it
    double goal;                    // lowest ratio (peer time over ours) that meets it; 0: none
    std::string goalText;
    int rounds;
};

void compare(benchmark::State& state, const Comparison& comparison)
{
    const std::string path = benchFile(state);
    if (path.empty())
        return;
    std::vector<std::string> peer = comparison.peer;
    for (std::string& argument : peer) {
        if (argument == "FILE")
            argument = path;
    }
    if (!benchsummary::check(state, benchsummary::havePeer(peer.front()) || access(peer.front().c_str(), X_OK) == 0, "peer missing: " + peer.front()))
        return;
    if (!benchsummary::check(state, referenceRead(path).points == benchPoints, "the generated log did not read whole"))
        return;
    QTemporaryDir reports;
    for (auto _ : state) {
        bool failed = false;
        std::vector<std::string> reported;
        const auto paired = benchsummary::interleave(
            comparison.rounds,
            [&] {
                reported.push_back(reports.filePath(QStringLiteral("ours-%1.txt").arg(reported.size())).toStdString());
                failed = !readOurs(path, reported.back()) || failed;
            },
            [&] { failed = benchsummary::runProcess(peer) != 0 || failed; });
        for (const std::string& report : reported)   // checked after the rounds, untimed
            failed = !readAsReference(path, report) || failed;
        if (!benchsummary::check(state, !failed, "a read failed, or ours did not read every point as this process did"))
            return;
        if (!benchsummary::checkRounds(state, paired.ours, size_t(comparison.rounds)))
            return;
        setCounters(state, paired);
        benchsummary::addRow({std::string(comparison.figure) + ", " + describeFile(path),
                              benchsummary::formatSpread(paired.ours, 1, "s"), comparison.goalText,
                              comparison.peerWork + "; ours: `geotagging_gpx_benchtool read FILE`; one process each, "
                                                    "file cached, " + std::to_string(comparison.rounds) + " rounds",
                              paired.ratio,
                              comparison.goal <= 0 || paired.ratio.median >= comparison.goal});
    }
}

void BM_GPXRead_AgainstBareExpat(benchmark::State& state)
{
    compare(state, {"Read a GPX log, against the XML layer's limit",
                    {toolPath("geotagging_bare_expat"), "FILE"},
                    "`geotagging_bare_expat FILE`: the same expat library and set-up (namespaces on, no parameter "
                    "entities), start/end/text handlers that do nothing, the file read in the same 64 KiB blocks",
                    0.8, "≥ 0.8× the peer's rate", 5});
}
BENCHMARK(BM_GPXRead_AgainstBareExpat)->Unit(benchmark::kSecond)->Iterations(1);

// gpsbabel builds its whole model of the file and then writes it; with every waypoint, track and route removed
// before writing, it writes only an empty document: its reading alone. A gpsbabel read of the file takes half a
// minute, yet a ratio needs three rounds like any median: each comparison runs three, two with ours first.
void BM_GPXRead_AgainstGpsbabelReadOnly(benchmark::State& state)
{
    compare(state, {"Read a GPX log, against gpsbabel reading only",
                    {"gpsbabel", "-i", "gpx", "-f", "FILE", "-x", "nuketypes,waypoints,tracks,routes", "-o", "gpx",
                     "-F", "/dev/null"},
                    "`gpsbabel -i gpx -f FILE -x nuketypes,waypoints,tracks,routes -o gpx -F /dev/null`: reads the "
                    "whole file, drops all data, writes an empty GPX document",
                    0, "", 3});
}
BENCHMARK(BM_GPXRead_AgainstGpsbabelReadOnly)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GPXRead_AgainstGpsbabelReadWrite(benchmark::State& state)
{
    compare(state, {"Read a GPX log, against gpsbabel reading and writing",
                    {"gpsbabel", "-i", "gpx", "-f", "FILE", "-o", "gpx", "-F", "/dev/null"},
                    "`gpsbabel -i gpx -f FILE -o gpx -F /dev/null`: reads the file and writes it again as GPX",
                    5, "≥ 5× the peer's rate", 3});
}
BENCHMARK(BM_GPXRead_AgainstGpsbabelReadWrite)->Unit(benchmark::kSecond)->Iterations(1);

// The memory the read log holds per point, in this process: heap in use (allocator and mapped blocks) after the
// read less before it, and the resident peak while reading.
void BM_GPXRead_BytesPerPoint(benchmark::State& state)
{
    const std::string path = benchFile(state);
    if (path.empty())
        return;
    for (auto _ : state) {
        const std::int64_t heapBefore = GPXBenchMemory::heapBytesInUse();
        const std::int64_t residentBefore = GPXBenchMemory::residentBytes();
        GPXBenchMemory::resetPeak();
        GPXParser parser(QUrl::fromLocalFile(QString::fromStdString(path)));
        const bool read = parser.parse();
        std::fflush(stdout);
        const long long points = read ? countPoints(*parser.tracks()) : 0;
        if (!benchsummary::check(state, points == benchPoints, "the file did not read whole"))
            return;
        const double heldPerPoint = double(GPXBenchMemory::heapBytesInUse() - heapBefore) / double(points);
        const double peakPerPoint = double(GPXBenchMemory::peakResidentBytes() - residentBefore) / double(points);
        state.counters["heap_B_per_point"] = heldPerPoint;
        state.counters["peak_rss_B_per_point"] = peakPerPoint;
        char value[96];
        std::snprintf(value, sizeof value, "%.1f B (resident peak while reading %.1f B)", heldPerPoint, peakPerPoint);
        benchsummary::addRow({"Memory held per point after reading " + describeFile(path), value, "≤ 150 B", "", "",
                              heldPerPoint <= 150});
    }
}
BENCHMARK(BM_GPXRead_BytesPerPoint)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
