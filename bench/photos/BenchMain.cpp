// The entry point of the photo benchmarks: the library code needs a Qt application object.
#include "bench/support/BenchMain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return benchsummary::runBenchmarks(argc, argv);
}
