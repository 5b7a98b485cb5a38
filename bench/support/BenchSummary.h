#pragma once

// What every benchmark with a goal shares: rounds timed with a steady clock, medians and ranges, ours and a peer's
// work timed in alternating rounds, and one summary row per figure for the table `./morvane bench` prints last.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {
class State;
}

namespace benchsummary {

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
    size_t count = 0;   // how many values it was made of
};

// Median (the mean of the middle two for an even count), minimum and maximum; all zero for no values.
Spread spread(std::vector<double> values);

// Seconds each round took.
Spread repeat(int rounds, const std::function<void()>& work);

struct Paired {
    Spread ours;
    Spread peer;
    // The peer's seconds over ours, per round: above 1 we are faster.
    Spread ratio;
};

// Times ours and the peer's work in `rounds` rounds, alternating which goes first so neither always meets a warmer
// or a busier machine.
Paired interleave(int rounds, const std::function<void()>& ours, const std::function<void()>& peer);

// Starts a program (searched on PATH) with its standard output sent to a file, waits, and returns its exit status
// (-1 when it could not start or ended by a signal). Standard error is kept.
int runProcess(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null");
bool havePeer(const std::string& program);
// Asks the kernel to forget the file's cached pages so the next read comes from the disk; best effort.
void dropFromPageCache(const std::string& path);

// "31.2 ms (29.0–35.1)": the median and range, each value multiplied by scale.
std::string formatSpread(const Spread& spread, double scale, const std::string& unit);
// "1.23× (1.10–1.31)"
std::string formatRatio(const Spread& ratio);

struct Row {
    Row(std::string figure, std::string value, std::string goal = {}, std::string peer = {}, std::string ratio = {},
        bool met = true, std::string error = {})
        : figure(std::move(figure)), value(std::move(value)), goal(std::move(goal)), peer(std::move(peer)),
          ratio(std::move(ratio)), met(met), error(std::move(error))
    {
    }
    // A row that compares with a peer, from the ratios of its rounds: a median and range need three rounds or more,
    // as a timed row's do (fewer make the row an ERROR).
    Row(std::string figure, std::string value, std::string goal, std::string peer, const Spread& ratio, bool met,
        std::string error = {})
        : Row(std::move(figure), std::move(value), std::move(goal), std::move(peer), formatRatio(ratio), met,
              std::move(error))
    {
        ratioRounds = ratio.count;
    }
    std::string figure; // what was measured
    std::string value;  // its median and range
    std::string goal;   // e.g. "≤ 100 ms", "≥ 0.8× peer"; empty when none
    std::string peer;   // the peer's exact work; empty when none
    std::string ratio;  // against the peer; empty when none
    bool met = true;
    std::string error;  // why the figure cannot be trusted; the row then says ERROR whatever `met` says
    size_t ratioRounds = 0; // how many rounds `ratio` was made of; a ratio given as text says none
};

// Keeps the row until the benchmark that added it has been reported: when that benchmark failed (see fail) or never
// checked what it measured (see check), each of its rows says ERROR; otherwise the row is appended to the file named by MORVANE_BENCH_SUMMARY (one line,
// tab-separated), else printed to stderr. Of the rows a benchmark adds for one figure only the last is kept: Google
// Benchmark calls a benchmark without a fixed iteration count several times, and only the last call is measured.
void addRow(const Row& row);

// The benchmark's own check failed (its input is missing, its result wrong, a round did not complete): Google
// Benchmark skips it with the message, each row it adds says ERROR, and the program ends non-zero.
void fail(benchmark::State& state, const std::string& why);

// The benchmark's check of its input or its result: a row is met only when the benchmark that added it made at least
// one check and every check held. A check that does not hold fails the benchmark with `why`; tells whether it held.
bool check(benchmark::State& state, bool holds, const std::string& why);

// Fails the benchmark unless `spread` was made of `wanted` rounds; tells whether it was. Counting rounds checks
// neither the input nor the result.
bool checkRounds(benchmark::State& state, const Spread& spread, size_t wanted);

// A row for a time with an upper bound: "≤ 20 ms" met when the median is within it; an ERROR row when fewer than
// three rounds were timed.
void addTimeRow(const std::string& figure, const Spread& seconds, double goalSeconds, double scale = 1e3,
                const std::string& unit = "ms");

// Collects the seconds of each pass of a benchmark's loop, for loops that keep Google Benchmark's own iteration
// counting: `auto timed = rounds.time();` at the top of the part that counts.
class Rounds {
public:
    class Scope {
    public:
        explicit Scope(Rounds& rounds);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Rounds& m_rounds;
        long long m_start;
    };
    Scope time() { return Scope(*this); }
    void add(double seconds) { m_seconds.push_back(seconds); }
    Spread spread() const { return benchsummary::spread(m_seconds); }

private:
    std::vector<double> m_seconds;
};

} // namespace benchsummary
