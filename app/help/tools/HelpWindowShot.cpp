// Opens the help window on its own, for looking at it.
// morvane-help-window [--anchor ANCHOR] [--screenshot FILE]: with a file, saves a picture of the window a few seconds
// after the page has loaded, and quits.
#include "app/help/HelpWindowController.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    auto option = [&](const QString& name) {
        const int at = int(arguments.indexOf(name));
        return at > 0 ? arguments.value(at + 1) : QString();
    };
    HelpWindowController window;
    window.show();
    if (const QString anchor = option(QStringLiteral("--anchor")); !anchor.isEmpty())
        QTimer::singleShot(1500, &window, [&window, anchor] { window.setAnchor(anchor); });
    const QString shot = option(QStringLiteral("--screenshot"));
    if (!shot.isEmpty()) {
        QTimer::singleShot(6000, &window, [&window, &app, shot] {
            window.screen()->grabWindow(0, window.x(), window.y(), window.frameGeometry().width(),
                                        window.frameGeometry().height())
                .save(shot);
            app.quit();
        });
    }
    return app.exec();
}
