/*
 * Runs a set of tiny benchmarks through the real runner inside a single unit test, then checks the
 * summary file, the error output and the exit status they leave. Each benchmark body acts out one
 * acceptable or unacceptable way of reporting a figure, and BENCHMARK registers it so that the
 * test's one call of runBenchmarks reaches it. The rows come back through the file named by
 * MORVANE_BENCH_SUMMARY, which must be set before that call. All cases share that file, so the
 * expectations tell them apart by row label.
 */
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSummary.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// One benchmark that measures and checks, one whose own check fails after it measured, one that rounds too few
// times, one that never checks and one whose second check fails: the table must say so of all but the first, and the
// program must end non-zero.
void BM_Checked(benchmark::State& state)
{
    int points = 0;
    for (auto _ : state)
        points = 1000;
    benchsummary::check(state, points == 1000, "the log was not read");
    benchsummary::addRow({"checked figure", "1 ms (1–1)", "≤ 2 ms", "", "", true});
}
BENCHMARK(BM_Checked)->Iterations(1);

// Without a fixed iteration count Google Benchmark calls this several times (first with one iteration) before the
// measured call: only the measured call's row counts.
void BM_Calibrated(benchmark::State& state)
{
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
    }
    benchsummary::check(state, true, "the input was missing");
    // The limit is in seconds: 1.0 appears in the row as "≤ 1000 ms", a limit no other row has, so
    // the test can find this row without knowing the measured time.
    benchsummary::addTimeRow("calibrated figure", rounds.spread(), 1.0);
}
BENCHMARK(BM_Calibrated)->MinTime(0.01);

// A ratio against a peer from one round says nothing, however well the benchmark checked it; three rounds do.
void BM_OneRoundAgainstAPeer(benchmark::State& state)
{
    for (auto _ : state) {
    }
    benchsummary::check(state, true, "the input was missing");
    // 1 s against 2 s gives the ratio 2.0, which meets the target, so the single round is the one
    // reason to refuse the row.
    const benchsummary::Paired once{benchsummary::spread({1.0}), benchsummary::spread({2.0}), benchsummary::spread({2.0})};
    benchsummary::addRow({"one-round ratio", benchsummary::formatSpread(once.ours, 1, "s"), "≥ 1× the peer's rate",
                          "the peer's same work", once.ratio, true});
    // A ratio given as text says no rounds at all.
    benchsummary::addRow({"ratio as text", "1 s (1–1)", "≥ 1× the peer's rate", "the peer's same work",
                          benchsummary::formatRatio(once.ratio), true});
}
BENCHMARK(BM_OneRoundAgainstAPeer)->Iterations(1);

void BM_ThreeRoundsAgainstAPeer(benchmark::State& state)
{
    for (auto _ : state) {
    }
    benchsummary::check(state, true, "the input was missing");
    benchsummary::addRow({"three-round ratio", "1 s (1–1)", "≥ 1× the peer's rate", "the peer's same work",
                          benchsummary::spread({2.0, 2.0, 2.0}), true});
}
BENCHMARK(BM_ThreeRoundsAgainstAPeer)->Iterations(1);

// Benchmarks whose rows pass must be registered above this one: the test expects no "yes" anywhere
// after this row's label.
void BM_InputMissing(benchmark::State& state)
{
    for (auto _ : state) {
    }
    benchsummary::fail(state, "the input was not there");
    benchsummary::addRow({"unchecked figure", "53 M/s (50–60)", "≥ 2 M/s", "", "", true});
}
BENCHMARK(BM_InputMissing)->Iterations(1);

void BM_OneRound(benchmark::State& state)
{
    for (auto _ : state) {
    }
    benchsummary::check(state, true, "the input was missing");
    // 1 ms is well within the 2 ms limit, so only the round count can turn this row into an error.
    benchsummary::addTimeRow("one-round figure", benchsummary::spread({0.001}), 0.002);
}
BENCHMARK(BM_OneRound)->Iterations(1);

void BM_Unchecked(benchmark::State& state)
{
    for (auto _ : state) {
    }
    // Three rounds within the limit leave the missing check as the only thing wrong.
    benchsummary::addTimeRow("figure nobody checked", benchsummary::spread({0.001, 0.001, 0.001}), 0.002);
}
BENCHMARK(BM_Unchecked)->Iterations(1);

void BM_SecondCheckFails(benchmark::State& state)
{
    for (auto _ : state) {
    }
    benchsummary::check(state, true, "the input was missing");
    // The earlier check passed; the row must still carry this later failure's message.
    benchsummary::check(state, false, "2 of 3 photos matched");
    benchsummary::addTimeRow("half-checked figure", benchsummary::spread({0.001, 0.001, 0.001}), 0.002);
}
BENCHMARK(BM_SecondCheckFails)->Iterations(1);

std::string readAll(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(BenchSummary, AFailedCheckOrTooFewRoundsMakeERRORRowsAndANonZeroExit)
{
    // mkdtemp writes the final name over the six X characters, so this must be a writable array.
    char folder[] = "/tmp/bench-summary-test.XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string summary = std::string(folder) + "/summary";
    setenv("MORVANE_BENCH_SUMMARY", summary.c_str(), 1);
    char program[] = "bench_summary_test";
    char* argv[] = {program, nullptr};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = benchsummary::runBenchmarks(1, argv);
    // Both captures end before the first expectation, so that failure messages reach the real
    // output.
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    unsetenv("MORVANE_BENCH_SUMMARY");
    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("the input was not there"), std::string::npos) << errors;

    const std::string rows = readAll(summary);
    // Six tab-separated columns end in the verdict; the empty fourth and fifth give the three tabs
    // in a row.
    EXPECT_NE(rows.find("checked figure\t1 ms (1–1)\t≤ 2 ms\t\t\tyes\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("unchecked figure\tERROR: the input was not there (measured 53 M/s (50–60))\t≥ 2 M/s\t\t\tERROR\n"),
              std::string::npos) << rows;
    EXPECT_NE(rows.find("one-round figure\tERROR: only 1 round(s) timed, too few for a median"), std::string::npos) << rows;
    EXPECT_NE(rows.find("one-round ratio\tERROR: only 1 round(s) against the peer, too few for a median"),
              std::string::npos) << rows;
    EXPECT_NE(rows.find("ratio as text\tERROR: only 0 round(s) against the peer"), std::string::npos) << rows;
    EXPECT_NE(rows.find("three-round ratio\t1 s (1–1)\t≥ 1× the peer's rate\tthe peer's same work\t2.00× (2.00–2.00)\tyes\n"),
              std::string::npos) << rows;
    EXPECT_NE(errors.find("one-round ratio: only 1 round(s) against the peer"), std::string::npos) << errors;
    EXPECT_NE(rows.find("figure nobody checked\tERROR: the benchmark checked neither its input nor its result"),
              std::string::npos) << rows;
    EXPECT_NE(rows.find("half-checked figure\tERROR: 2 of 3 photos matched"), std::string::npos) << rows;
    // Had the first calibration call's row counted, its single iteration would have left an error
    // row for too few rounds.
    EXPECT_EQ(rows.find("calibrated figure\tERROR"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\t≤ 1000 ms\t\t\tyes\n"), std::string::npos) << rows;
    EXPECT_EQ(errors.find("BM_Calibrated"), std::string::npos) << errors;
    // Only the checked figures are met.
    EXPECT_EQ(rows.find("\tyes\n", rows.find("unchecked")), std::string::npos) << rows;
    // Iterations(1) adds "/iterations:1" to the name Google Benchmark reports.
    EXPECT_NE(errors.find("BM_Unchecked/iterations:1: the benchmark checked neither"), std::string::npos) << errors;
    // rmdir removes only an empty folder, so the summary goes first.
    unlink(summary.c_str());
    rmdir(folder);
}

} // namespace
