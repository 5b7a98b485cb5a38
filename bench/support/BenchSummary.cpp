#include "bench/support/BenchSummary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    return {median, values.front(), values.back()};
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

void addRow(const Row& row)
{
    const std::string line = field(row.figure) + "\t" + field(row.value) + "\t" + field(row.goal) + "\t" +
        field(row.peer) + "\t" + field(row.ratio) + "\t" + (row.goal.empty() ? "" : row.met ? "yes" : "NO") + "\n";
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

void addTimeRow(const std::string& figure, const Spread& seconds, double goalSeconds, double scale,
                const std::string& unit)
{
    addRow({figure, formatSpread(seconds, scale, unit), "≤ " + number(goalSeconds * scale) + " " + unit, "", "",
            seconds.median <= goalSeconds});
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
