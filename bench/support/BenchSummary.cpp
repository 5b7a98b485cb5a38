#include "bench/support/BenchSummary.h"
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchsummary {

namespace {

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string number(double value)
{
    char text[64];
    const double magnitude = value < 0 ? -value : value;
    const char* format = magnitude >= 100 ? "%.0f" : magnitude >= 10 ? "%.1f" : magnitude >= 1 ? "%.2f" : "%.3f";
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Tabs and newlines would split the row's fields.
std::string field(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

Spread spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back(), n};
}

Spread repeat(int rounds, const std::function<void()>& work)
{
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i)
        seconds.push_back(secondsOf(work));
    return spread(std::move(seconds));
}

Paired interleave(int rounds, const std::function<void()>& ours, const std::function<void()>& peer)
{
    std::vector<double> oursSeconds, peerSeconds, ratios;
    for (int i = 0; i < rounds; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = secondsOf(ours);
            b = secondsOf(peer);
        } else {
            b = secondsOf(peer);
            a = secondsOf(ours);
        }
        oursSeconds.push_back(a);
        peerSeconds.push_back(b);
        ratios.push_back(a > 0 ? b / a : 0);
    }
    return {spread(std::move(oursSeconds)), spread(std::move(peerSeconds)), spread(std::move(ratios))};
}

int runProcess(const std::vector<std::string>& argv, const std::string& stdoutPath)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool havePeer(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find(':', start), rest.size());
        const std::string folder = rest.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void dropFromPageCache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

std::string formatSpread(const Spread& s, double scale, const std::string& unit)
{
    return number(s.median * scale) + " " + unit + " (" + number(s.min * scale) + "–" + number(s.max * scale) + ")";
}

std::string formatRatio(const Spread& ratio)
{
    return number(ratio.median) + "× (" + number(ratio.min) + "–" + number(ratio.max) + ")";
}

namespace {

struct Pending {
    std::mutex mutex;
    std::vector<Row> rows;            // added by the benchmark running now
    std::string error;                // its failure, when it failed
    bool checked = false;             // it checked its input or its result
    std::vector<std::string> failed;  // every failed benchmark of this program, with why
};

Pending& pending()
{
    static Pending state;
    return state;
}

void writeRow(const Row& row)
{
    const bool error = !row.error.empty();
    const std::string value = error ? "ERROR: " + row.error + (row.value.empty() ? "" : " (measured " + row.value + ")")
                                    : row.value;
    const std::string met = error ? "ERROR" : row.goal.empty() ? "" : row.met ? "yes" : "NO";
    const std::string line = field(row.figure) + "\t" + field(value) + "\t" + field(row.goal) + "\t" +
        field(row.peer) + "\t" + field(row.ratio) + "\t" + met + "\n";
    const char* summary = std::getenv("MORVANE_BENCH_SUMMARY");
    if (!summary || !*summary) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    // One write on an appending descriptor, so rows of programs run one after the other never interleave.
    const int fd = open(summary, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::fputs(line.c_str(), stderr);
    close(fd);
}

// Fewest rounds a median and a range are made of.
constexpr size_t kFewestRounds = 3;

const char* const kUnchecked = "the benchmark checked neither its input nor its result";

// Writes the rows of the benchmark just reported; `error` (its own or Google Benchmark's) makes each an ERROR row,
// and one row names the benchmark when it added none. Rows of a benchmark that made no check are ERROR rows too.
void settle(const std::string& name, std::string error)
{
    Pending& state = pending();
    std::lock_guard lock(state.mutex);
    if (error.empty())
        error = state.error;
    if (error.empty() && !state.checked && !state.rows.empty())
        error = kUnchecked;
    if (!error.empty()) {
        if (state.rows.empty())
            state.rows.push_back({name, "", "", "", "", false, error});
        state.failed.push_back(name + ": " + error);
    }
    for (Row& row : state.rows) {
        if (!error.empty() && row.error.empty())
            row.error = error;
        if (!row.error.empty() && error.empty())
            state.failed.push_back(row.figure + ": " + row.error);
        writeRow(row);
    }
    state.rows.clear();
    state.error.clear();
    state.checked = false;
}

// Prints as Google Benchmark's console does and settles each benchmark's rows once its runs are in.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        std::string error;
        std::string name;
        for (const Run& run : reports) {
            if (name.empty())
                name = run.benchmark_name();
            if (run.error_occurred && error.empty())
                error = run.error_message.empty() ? std::string("failed") : run.error_message;
        }
        settle(name, error);
    }
};

} // namespace

void addRow(const Row& given)
{
    Row row = given;
    // A ratio against a peer is a median of rounds like a time: one or two rounds are no figure.
    if (!row.ratio.empty() && row.ratioRounds < kFewestRounds && row.error.empty())
        row.error = "only " + std::to_string(row.ratioRounds) + " round(s) against the peer, too few for a median";
    Pending& state = pending();
    std::lock_guard lock(state.mutex);
    // Google Benchmark calls a benchmark without a fixed iteration count a few times while it finds how many
    // iterations to measure; only the last call is the measured run, so a figure's later row replaces the earlier.
    // A check that failed in any call still fails the benchmark.
    state.rows.erase(std::remove_if(state.rows.begin(), state.rows.end(),
                                    [&](const Row& pending) { return pending.figure == row.figure; }),
                     state.rows.end());
    state.rows.push_back(row);
}

void fail(benchmark::State& state, const std::string& why)
{
    state.SkipWithError(why.c_str());
    Pending& rows = pending();
    std::lock_guard lock(rows.mutex);
    if (rows.error.empty())
        rows.error = why;
}

bool check(benchmark::State& state, bool holds, const std::string& why)
{
    if (!holds) {
        fail(state, why);
        return false;
    }
    Pending& rows = pending();
    std::lock_guard lock(rows.mutex);
    rows.checked = true;
    return true;
}

bool checkRounds(benchmark::State& state, const Spread& spread, size_t wanted)
{
    if (spread.count >= wanted)
        return true;
    fail(state, "only " + std::to_string(spread.count) + " of " + std::to_string(wanted) + " rounds completed");
    return false;
}

int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    settle("(rows added outside a benchmark)", "");
    Pending& state = pending();
    std::lock_guard lock(state.mutex);
    for (const std::string& failure : state.failed)
        std::fprintf(stderr, "benchmark failed: %s\n", failure.c_str());
    return state.failed.empty() ? 0 : 1;
}

void addTimeRow(const std::string& figure, const Spread& seconds, double goalSeconds, double scale,
                const std::string& unit)
{
    Row row{figure, formatSpread(seconds, scale, unit), "≤ " + number(goalSeconds * scale) + " " + unit, "", "",
            seconds.median <= goalSeconds};
    // A median and a range need rounds: one or two are no figure.
    if (seconds.count < kFewestRounds)
        row.error = "only " + std::to_string(seconds.count) + " round(s) timed, too few for a median";
    addRow(row);
}

Rounds::Scope::Scope(Rounds& rounds)
    : m_rounds(rounds)
    , m_start(std::chrono::steady_clock::now().time_since_epoch().count())
{
}

Rounds::Scope::~Scope()
{
    const auto start = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_start));
    m_rounds.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

} // namespace benchsummary
