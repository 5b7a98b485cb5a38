// The start after a crash, through the application's real launch and library: the previous run's crash is learnt in
// the first launch step, before the main window exists, and the feedback is offered once that window is up.
#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/services/SundeskIO.h"
#include "platform/services/TelvorClient.h"
#include "ui/base/DefaultsKeys.h"
#include "ui/window/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CrashFeedbackLaunch, TheStartAfterACrashOffersFeedbackOverItsMainWindow)
{
    UserDefaults& defaults = UserDefaults::standard();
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

    QList<Alert> alerts;
    AppDelegate::Services services;
    services.crashReportingEndpoint = QStringLiteral("https://reports.invalid/1");
    services.runAlert = [&alerts](const Alert& alert) {
        alerts.append(alert);
        return 1;
    };
    services.terminate = [] {};
    AppDelegate delegate(std::move(services));
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();

    SundeskIO& sundesk = SundeskIO::sharedSundesk();
    QTRY_VERIFY_WITH_TIMEOUT(sundesk.window() && sundesk.window()->isVisible(), 30000);
    ASSERT_TRUE(delegate.mainWindowController());
    MainWindow* window = delegate.mainWindowController()->window();
    EXPECT_TRUE(window->isVisible());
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
    QTRY_VERIFY_WITH_TIMEOUT(sundesk.window() == nullptr, 10000);
}

} // namespace
