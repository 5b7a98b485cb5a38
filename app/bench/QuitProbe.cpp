// morvane-quit-probe: Morvane itself, through its real start-up and quit, for the large-write benchmark. It opens
// the library named by MORVANE_QUIT_PROBE_LIBRARY (made the current one first) in the folders of its environment.
// As MORVANE_QUIT_PROBE_ROLE=first it selects every photo (MORVANE_QUIT_PROBE_PHOTOS of them), presses the keyword
// hot key F and quits at once; as "second" it quits once its window shows. Each prints on its standard output the
// moment (steady clock, nanoseconds) it quit or showed its window: "quit N" or "shown N".

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/MorvaneMain.h"
#include "app/tests/journeys/JourneyDriver.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/testing/HeadlessDefaults.h"
#include "ui/window/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

void say(const char* what)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%s %lld\n", what, static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
}

void quit() { ActionRouter::shared().sendAction("quit:", nullptr, nullptr); }

// The first instance's steps, once its window shows: every photo selected and shown in the inspector, the hot key,
// the quit.
void selectAllPressHotKeyAndQuit(JourneyDriver& driver, int photos)
{
    QAbstractItemView* grid = driver.grid();
    if (!grid || !driver.waitUntil([&] { return grid->model() && grid->model()->rowCount() == photos; })) {
        std::fprintf(stderr, "quit probe: the grid never showed every photo\n");
        quit();
        return;
    }
    driver.key(grid, Qt::Key_A, Qt::ControlModifier);
    const bool shown = driver.waitUntil([&] {
        const auto* title = driver.find<QLineEdit>(QStringLiteral("titleField"));
        return grid->selectionModel()->isSelected(grid->model()->index(photos - 1, 0)) && title
            && title->placeholderText() == QLatin1String("Multiple Values");
    });
    if (!shown) {
        std::fprintf(stderr, "quit probe: the inspector never showed every photo\n");
        quit();
        return;
    }
    driver.key(grid, Qt::Key_F);
    say("quit");
    quit();
}

} // namespace

int main(int argc, char** argv)
{
    useHeadlessDefaults();
    QString error;
    if (!PHPhotosPreferences::setCurrentLibrary(qEnvironmentVariable("MORVANE_QUIT_PROBE_LIBRARY"), &error)) {
        std::fprintf(stderr, "quit probe: %s\n", qPrintable(error));
        return 2;
    }
    const bool first = qEnvironmentVariable("MORVANE_QUIT_PROBE_ROLE") == QLatin1String("first");
    const int photos = qEnvironmentVariableIntValue("MORVANE_QUIT_PROBE_PHOTOS");
    std::unique_ptr<JourneyDriver> driver;
    const int status = runMorvane(argc, argv, [&](AppDelegate& delegate) {
        driver = std::make_unique<JourneyDriver>(delegate, QString());
        // Start-up makes the main window from events of its own: the steps begin once it shows.
        auto* poll = new QTimer(&delegate);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            if (!driver->window() || !driver->window()->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            if (!first) {
                say("shown");
                quit();
                return;
            }
            driver->beginStep();
            selectAllPressHotKeyAndQuit(*driver, photos);
        });
        poll->start(10);
    });
    driver.reset();
    return status;
}
