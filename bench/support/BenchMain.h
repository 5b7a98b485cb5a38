#pragma once

// What every benchmark program's entry point does once its application object exists.

#include <benchmark/benchmark.h>

namespace benchsummary {

// Runs the benchmarks the command line names; the process's exit status.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsummary
