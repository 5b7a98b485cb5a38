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
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// A hidden option for documentation and checks: --screenshot=<file.png> saves the main window once it is up, then
// quits.
QString screenshotPath(const QStringList& arguments)
{
    const QString prefix = QStringLiteral("--screenshot=");
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    }
    return QString();
}

void saveScreenshotWhenShown(AppDelegate& delegate, const QString& path)
{
    auto* poll = new QTimer(&delegate);
    QObject::connect(poll, &QTimer::timeout, &delegate, [&delegate, poll, path] {
        MainWindowController* controller = delegate.mainWindowController();
        if (!controller || !controller->window()->isVisible())
            return;
        poll->stop();
        QTimer::singleShot(500, &delegate, [controller, path] {
            const bool saved = controller->window()->grab().save(path, "PNG");
            std::fprintf(stdout, "%s %s\n", saved ? "Saved" : "Could not save", path.toLocal8Bit().constData());
            std::fflush(stdout);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    poll->start(100);
}

} // namespace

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

    const QString screenshot = screenshotPath(QCoreApplication::arguments());
    if (!screenshot.isEmpty())
        saveScreenshotWhenShown(delegate, screenshot);
    return QApplication::exec();
}
