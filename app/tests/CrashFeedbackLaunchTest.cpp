// The start after a crash, through the application's real launch and library: the previous run's crash is learnt in
// the first launch step, before the main window exists, and the feedback is offered once that window is up.
#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/services/SundeskIO.h"
#include "platform/services/TelvorClient.h"
#include "platform/testing/EventPump.h"
#include "ui/base/DefaultsKeys.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/window/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CrashFeedbackLaunch, TheStartAfterACrashOffersFeedbackOverItsMainWindow)
{
    // A process starts the crash client once; a repeated run of this test starts afresh.
    TelvorClient::resetForTesting();
    // What the program sets up before its delegate.
    UserDefaults& defaults = UserDefaults::standard();
    MorvaneDefaults::initialize(defaults);
    ActionRouter::shared();
    defaults.setBool(true, DefaultsKeys::sendCrashReports);
    defaults.removeObject(DefaultsKeys::lastInteractiveCrashReport);
    // The marker the crash handler of the previous run left.
    const QString eventId = QStringLiteral("fedcba9876543210fedcba9876543210");
    const QString folder = *AppDelegate::applicationSupportURL() + QStringLiteral("/CrashReports");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile marker(folder + QStringLiteral("/crash.marker"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("morvane-crash-marker 1\nevent " + eventId.toLatin1() + "\nsignal 11\n");
    }

    SundeskIO& sundesk = SundeskIO::sharedSundesk();
    QList<Alert> alerts;
    QStringList steps;
    // Whether the feedback window was up when each launch step began.
    QStringList stepsWithFeedback;
    AppDelegate::Services services;
    services.crashReportingEndpoint = QStringLiteral("https://reports.invalid/1");
    services.runAlert = [&alerts](const Alert& alert) {
        alerts.append(alert);
        return 1;
    };
    services.terminate = [] {};
    services.launchStep = [&](const QString& step) {
        steps.append(step);
        if (sundesk.window())
            stepsWithFeedback.append(step);
    };
    AppDelegate delegate(std::move(services));
    // The program's own order: both launch calls, then the main loop.
    delegate.applicationWillFinishLaunching();
    ASSERT_FALSE(delegate.terminationRequested());
    delegate.applicationDidFinishLaunching();

    // The previous run was read in the first step, long before the window came.
    ASSERT_TRUE(pumpUntil([&] { return steps.contains(QStringLiteral("showMainWindow")); }));
    EXPECT_LT(steps.indexOf(QStringLiteral("startCrashReporting")), steps.indexOf(QStringLiteral("showMainWindow")));
    EXPECT_TRUE(stepsWithFeedback.isEmpty()) << stepsWithFeedback.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(delegate.mainWindowController());
    MainWindow* window = delegate.mainWindowController()->window();
    EXPECT_TRUE(window->isVisible());
    // The offer is a turn of the main loop away once launching is over; the guard only catches a hang.
    ASSERT_TRUE(pumpUntil([&] { return delegate.didFinishLaunching(); }));
    ASSERT_TRUE(pumpUntil([&] { return sundesk.window() && sundesk.window()->isVisible(); }, 10000))
        << "no crash feedback offered after the main window showed";

    QWidget* support = sundesk.window();
    EXPECT_EQ(support->parentWidget(), window);
    EXPECT_EQ(support->windowTitle(), QStringLiteral("Crash Report"));
    EXPECT_EQ(support->findChild<QPlainTextEdit*>(QStringLiteral("body"))->toPlainText(),
              QStringLiteral("Morvane crashed when I tried following:\n"));
    EXPECT_EQ(sundesk.metadata().value(QStringLiteral("telvorEventId")).toString(), eventId);
    EXPECT_TRUE(defaults.dateForKey(DefaultsKeys::lastInteractiveCrashReport).has_value());
    EXPECT_TRUE(TelvorClient::outboxEntries().contains(eventId + QStringLiteral(".json")));
    EXPECT_TRUE(alerts.isEmpty());
    support->close();
    // The closed window is deleted later: Qt's own wait runs deferred deletions.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sundesk.window() == nullptr; }, 10000));
}

} // namespace
