// The entry point of the benchmarks of library code: it needs a Qt application object.
#include "bench/support/BenchMain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return benchsummary::runBenchmarks(argc, argv);
}
