#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/base/DateAdditions.h"
#include "app/base/MorvaneDefaults.h"
#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"
#include "resources/MorvaneResources.h"
#include "viewer/MainWindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    MorvaneResources::initialize();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/morvane.svg")));
    DateAdditions::rememberLaunchMoment();
    MorvaneDefaults::initialize(UserDefaults::standard());
    ActionRouter::shared();

    // Closing the main window quits only when the delegate says so.
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate;
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &delegate, [&delegate] {
        if (delegate.applicationShouldTerminateAfterLastWindowClosed())
            delegate.terminate();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.applicationWillTerminate(); });

    delegate.applicationWillFinishLaunching();
    if (delegate.terminationRequested())
        return 0;
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
