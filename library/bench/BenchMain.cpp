#include "bench/support/BenchMain.h"
#include "library/bench/MainThreadTime.h"

// The collections need the main thread's event loop (their changes arrive on it).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    return benchsummary::runBenchmarks(argc, argv);
}
