#pragma once

// What every benchmark program's entry point does once its application object exists (if it needs one).

namespace benchsummary {

// Runs the benchmarks the command line names and writes their summary rows; the process's exit status: non-zero
// when a benchmark failed its own check (each failure is named on standard error).
int runBenchmarks(int argc, char** argv);

} // namespace benchsummary
