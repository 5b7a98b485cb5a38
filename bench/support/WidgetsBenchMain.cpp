// The entry point of the benchmarks of views and windows: an application object on the offscreen platform (unless
// another is asked for), with folders of its own so a run never touches the user's settings or libraries.
#include "bench/support/BenchMain.h"
#include "platform/testing/PrivateHome.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Static: removed only after the settings object, itself a static, has written its last changes at exit.
    static const PrivateHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The map library brings a web view along; without a GPU it needs software rendering.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return benchsummary::runBenchmarks(argc, argv);
}
