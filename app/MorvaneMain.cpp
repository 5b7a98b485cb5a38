#include "app/MorvaneMain.h"

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"
#include "resources/MorvaneResources.h"
#include "ui/base/DateAdditions.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QIcon>
#include <QLockFile>

#include <cstdio>

namespace {

QStringList schemeURLs(const QStringList& arguments)
{
    QStringList urls;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1String("morvane:"), Qt::CaseInsensitive))
            urls.append(argument);
    }
    return urls;
}

} // namespace

int runMorvane(int argc, char** argv, const std::function<void(AppDelegate&)>& launched)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 scales for the screen on its own.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The single-instance lock, once the application has quit: held until everything below has ended, the library's
    // last changes included, so that no start runs beside this process.
    std::unique_ptr<QLockFile> lockUntilTheEnd;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("morvane"));

    const QStringList urls = schemeURLs(QCoreApplication::arguments());
    SingleInstance instance;
    switch (instance.start(urls)) {
    case SingleInstance::Role::HandedOver:
        // The running instance's answers to the URLs it could not handle.
        for (const QString& reply : instance.replies())
            std::fprintf(stdout, "%s\n", reply.toLocal8Bit().constData());
        std::fflush(stdout);
        return instance.replies().isEmpty() ? 0 : 1;
    case SingleInstance::Role::Failed:
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }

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
    QuitSignals quitSignals([&delegate] { delegate.terminate(); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::activate);
    instance.setURLHandler([&delegate](const QString& url) {
        const URLEventReply reply = delegate.handleGetURLEvent(url);
        return reply.failed() ? reply.line() : QString();
    });

    delegate.applicationWillFinishLaunching();
    if (delegate.terminationRequested())
        return 0;
    delegate.applicationDidFinishLaunching();
    for (const QString& url : urls)
        QMetaObject::invokeMethod(&delegate, [&delegate, url] { delegate.openURL(url); }, Qt::QueuedConnection);
    if (launched)
        QMetaObject::invokeMethod(&delegate, [&delegate, &launched] { launched(delegate); }, Qt::QueuedConnection);
    const int status = QApplication::exec();
    // A later start waits for the lock from now on. The remembered state was written at the quit; the library's
    // changes still under way finish (each one whole) before the process ends.
    instance.stopListening();
    PhotoLibraryManager::finishChanges();
    lockUntilTheEnd = instance.takeLock();
    return status;
}
