// The entry point of the benchmarks of views and windows: an application object on the offscreen platform (unless
// another is asked for), with folders of its own so a run never touches the user's settings or libraries.
#include "bench/support/BenchMain.h"
#include "platform/testing/HeadlessDefaults.h"
#include "platform/testing/PrivateHome.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Static: removed only after the settings object, itself a static, has written its last changes at exit.
    static const PrivateHome home;
    useHeadlessDefaults();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return benchsummary::runBenchmarks(argc, argv);
}
