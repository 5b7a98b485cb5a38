#include "app/AppDelegate.h"
#include "platform/testing/QtPrinters.h"
#include "app/LibraryOpening.h"
#include "app/MainSplitViewController.h"
#include "app/MainWindowController.h"
#include "app/SingleItemBooleanTransformer.h"
#include "naming/TextTokenFormatTransformer.h"
#include "naming/ValueTransformer.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/services/OperatingSystemVersion.h"
#include "platform/testing/EventPump.h"
#include "ui/base/AppClock.h"
#include "ui/base/DefaultsKeys.h"
#include "ui/base/SplitViewItem.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens "the library" on its own serial queue when the test says so, then hops to the main thread.
class ControlledLibrary : public LibraryOpening {
public:
    explicit ControlledLibrary(QStringList* steps)
        : m_steps(steps)
    {
    }
    // Only stores the continuation; nothing runs until open(), and pending() stays true until
    // then.
    void performOnManagerQueue(std::function<void()> continuation) override { m_continuation = std::move(continuation); }
    bool pending() const { return bool(m_continuation); }
    // Call this only while pending() is true, since it passes on whatever continuation is stored.
    void open()
    {
        auto continuation = std::move(m_continuation);
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly
        // for pending() to report false.
        m_continuation = nullptr;
        m_queue.async([this, continuation] {
            // Recorded before the hop to the main thread, so the answer is there by the time the
            // continuation runs.
            m_openedOnQueue = m_queue.isCurrent();
            Dispatch::runOnMain(continuation);
        });
    }
    bool openedOnQueue() const { return m_openedOnQueue; }

private:
    QStringList* m_steps;
    std::function<void()> m_continuation;
    SerialQueue m_queue{QStringLiteral("test library manager")};
    // Atomic because it is written on the serial queue and read by the test on the main thread.
    std::atomic<bool> m_openedOnQueue = false;
};

// The services handed to the delegate capture this, so a Launch must stay at its address. The
// delegate is declared last and is therefore destroyed first, while the lists and counters its
// services write to still exist.
struct Launch {
    QStringList steps;
    QList<Alert> alerts;
    // The index of the alert button to press: with "Check for Updates" and "Quit", 0 is the first
    // and 1 the second.
    int answer = 0;
    int terminations = 0;
    std::shared_ptr<ControlledLibrary> library = std::make_shared<ControlledLibrary>(&steps);
    std::unique_ptr<AppDelegate> delegate;

    // Without a version the delegate keeps its default service, and the test sets the process-wide
    // version instead.
    explicit Launch(std::optional<QString> systemVersion = std::nullopt)
    {
        AppDelegate::Services services;
        // The parsed result is dereferenced unchecked, so the string given must be a valid
        // version.
        if (systemVersion)
            services.systemVersion = [version = *systemVersion] { return *OperatingSystemVersion::parse(version); };
        services.runAlert = [this](const Alert& alert) {
            alerts.append(alert);
            steps.append(QStringLiteral("alert"));
            return answer;
        };
        services.library = library;
        // Counts the requests instead of ending the test process.
        services.terminate = [this] { ++terminations; };
        services.launchStep = [this](const QString& step) { steps.append(step); };
        // Does nothing, so help on launch is observed through the recorded step and not through a
        // window.
        services.showHelp = [](const std::optional<QString>&) {};
        delegate = std::make_unique<AppDelegate>(std::move(services));
    }

    // Lets every queued step run; what has not happened by then waits for something the test does.
    void settle() { pumpEvents(5); }
};

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OperatingSystemVersion::setCurrentForTesting(std::nullopt);
        UserDefaults& defaults = UserDefaults::standard();
        for (const QString& key : {DefaultsKeys::showHelpOnLaunch, DefaultsKeys::daysActiveCount,
                                   DefaultsKeys::dateLastActive, DefaultsKeys::sendCrashReports,
                                   DefaultsKeys::sendCrashReportsEarlierName})
            defaults.removeObject(key);
        // Both transformers are unregistered so that finding them after a launch proves this
        // launch registered them, not an earlier test.
        ValueTransformer::setValueTransformer(nullptr, QStringLiteral("TextTokenFormatTransformer"));
        ValueTransformer::setValueTransformer(nullptr, SingleItemBooleanTransformer::name);
    }
    void TearDown() override
    {
        OperatingSystemVersion::setCurrentForTesting(std::nullopt);
        // SetUp does not touch the clock, so a fixed time left here would carry over into the
        // tests that follow.
        AppClock::setNowForTesting(nullptr);
    }
};

TEST_F(AppDelegateTest, OnASupportedSystemTheMainWindowOpensOnceTheLibraryIsOpen)
{
    // 27.9 still passes the version gate, while 28.0 in the next test does not, so the two pin
    // down the limit from both sides.
    OperatingSystemVersion::setCurrentForTesting(OperatingSystemVersion::parse(QStringLiteral("27.9")));
    Launch launch;
    launch.delegate->applicationWillFinishLaunching();
    EXPECT_TRUE(launch.delegate->allowLoadingMainWindowController());
    EXPECT_TRUE(launch.alerts.isEmpty());
    launch.delegate->applicationDidFinishLaunching();
    launch.settle();
    // The launch stops here: the library has been asked for but has not answered, so there is no
    // window yet and the launch does not count as finished.
    EXPECT_TRUE(launch.library->pending());
    EXPECT_FALSE(launch.delegate->mainWindowController());
    EXPECT_FALSE(launch.delegate->didFinishLaunching());
    EXPECT_FALSE(launch.delegate->applicationShouldTerminateAfterLastWindowClosed());

    launch.library->open();
    // The continuation goes through the serial queue and back to the main thread, so the test
    // waits for the final flag instead of pumping a fixed number of times.
    pumpUntil([&] { return launch.delegate->didFinishLaunching(); });
    EXPECT_TRUE(launch.library->openedOnQueue());
    EXPECT_TRUE(launch.delegate->didFinishLaunching());
    const QStringList expected{
        QStringLiteral("versionGate"),
        QStringLiteral("registerValueTransformers"),
        QStringLiteral("moveToApplicationsPrompt"),
        QStringLiteral("installURLEventHandler"),
        QStringLiteral("setUpCrashReporting"),
        QStringLiteral("disableAutomaticWindowTabbing"),
        QStringLiteral("setUpUpdater"),
        QStringLiteral("registerHelpSearch"),
        QStringLiteral("openLibrary"),
        QStringLiteral("showLicenseAgreementIfNeeded"),
        QStringLiteral("fixDefaultHandlerForURLScheme"),
        QStringLiteral("continueLaunching"),
        QStringLiteral("showMainWindow"),
    };
    // The whole list is compared, so a step that is added, dropped or moved fails here; the
    // version gate must come first and the window last.
    EXPECT_EQ(launch.steps, expected);

    MainWindowController* controller = launch.delegate->mainWindowController();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(controller->window()->menuBar());
    EXPECT_EQ(controller->mainSplitViewController()->splitViewItems().size(), 3);
    ASSERT_TRUE(launch.delegate->updater());
    EXPECT_TRUE(launch.delegate->updater()->isStarted());
    EXPECT_TRUE(launch.delegate->updater()->disablesInPlaceDowngrades());
    // On a supported system the updater is started, but the launch itself asks for no check.
    EXPECT_EQ(launch.delegate->updater()->checkCount(), 0);
    // Closing the last window ends the application only now that there is a main window; the same
    // question was answered with no before the library opened.
    EXPECT_TRUE(launch.delegate->applicationShouldTerminateAfterLastWindowClosed());
    // The cast gives null both for a missing transformer and for one of another class, so one
    // check covers both.
    EXPECT_TRUE(std::dynamic_pointer_cast<SingleItemBooleanTransformer>(
        ValueTransformer::valueTransformer(SingleItemBooleanTransformer::name)));
    EXPECT_TRUE(std::dynamic_pointer_cast<TextTokenFormatTransformer>(
        ValueTransformer::valueTransformer(QStringLiteral("TextTokenFormatTransformer"))));
}

TEST_F(AppDelegateTest, ATooNewSystemShowsTheAlertFirstAndCheckForUpdatesKeepsRunningWithoutAWindow)
{
    OperatingSystemVersion::setCurrentForTesting(OperatingSystemVersion::parse(QStringLiteral("28.0")));
    Launch launch;
    launch.answer = 0;
    launch.delegate->applicationWillFinishLaunching();
    ASSERT_EQ(launch.alerts.size(), 1);
    // This refers into the list, and appending the second alert may move its elements, so it is
    // used only before the launch goes on.
    const Alert& alert = launch.alerts.first();
    EXPECT_EQ(alert.style, Alert::Style::Critical);
    EXPECT_EQ(alert.messageText, QStringLiteral("Please update Morvane"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("Morvane does not work on this version of macOS. Please download "
                                                    "the latest Morvane from www.quorvel.com"));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Check for Updates"), QStringLiteral("Quit")}));
    EXPECT_FALSE(launch.delegate->allowLoadingMainWindowController());
    ASSERT_TRUE(launch.delegate->updater());
    // The check begins while the alert's answer is handled, before applicationDidFinishLaunching
    // is called.
    EXPECT_EQ(launch.delegate->updater()->checkCount(), 1);
    EXPECT_EQ(launch.terminations, 0);

    launch.delegate->applicationDidFinishLaunching();
    pumpUntil([&] { return launch.delegate->didFinishLaunching(); });
    launch.settle();
    EXPECT_TRUE(launch.delegate->didFinishLaunching());
    EXPECT_FALSE(launch.delegate->mainWindowController());
    EXPECT_FALSE(launch.library->pending()); // the library is not opened for a run without a window
    // With no window to come, this has to stay false, or closing an alert could end the run while
    // the update check is still going.
    EXPECT_FALSE(launch.delegate->applicationShouldTerminateAfterLastWindowClosed());
    // The updater is set up right after the alert because its first button needs it. That puts it
    // third here, ahead of the value transformers, where a normal launch has it seventh.
    EXPECT_EQ(launch.steps.mid(0, 4), (QStringList{QStringLiteral("versionGate"), QStringLiteral("alert"),
                                                   QStringLiteral("setUpUpdater"),
                                                   QStringLiteral("registerValueTransformers")}));
    EXPECT_FALSE(launch.steps.contains(QStringLiteral("openLibrary")));
    EXPECT_TRUE(launch.steps.contains(QStringLiteral("continueLaunching")));
    // This build checks nothing, and says so rather than that there is no update; with no window to go back to, the
    // run then ends.
    ASSERT_TRUE(pumpUntil([&] { return launch.terminations == 1; }));
    ASSERT_EQ(launch.alerts.size(), 2);
    EXPECT_EQ(launch.alerts.last().style, Alert::Style::Warning);
    EXPECT_EQ(launch.alerts.last().messageText, QStringLiteral("Update Check Failed"));
    EXPECT_EQ(launch.alerts.last().informativeText,
              QStringLiteral("Updates are not checked in this build of Morvane: it has no update feed."));
    EXPECT_EQ(launch.alerts.last().buttons, QStringList{QStringLiteral("OK")});
}

TEST_F(AppDelegateTest, ATooNewSystemAndQuitEndsTheApplication)
{
    // The version comes through the delegate's own service here, so the process-wide one stays
    // untouched.
    Launch launch(QStringLiteral("30.1"));
    launch.answer = 1;
    launch.delegate->applicationWillFinishLaunching();
    EXPECT_EQ(launch.alerts.size(), 1);
    EXPECT_EQ(launch.terminations, 1);
    EXPECT_TRUE(launch.delegate->terminationRequested());
    // Quit ends the launch straight after the alert: no updater is made and no further step is
    // recorded.
    EXPECT_FALSE(launch.delegate->updater());
    EXPECT_EQ(launch.steps, (QStringList{QStringLiteral("versionGate"), QStringLiteral("alert")}));
}

TEST_F(AppDelegateTest, HelpOnLaunchWhenConfigured)
{
    UserDefaults::standard().setBool(true, DefaultsKeys::showHelpOnLaunch);
    Launch launch(QStringLiteral("15.0.0"));
    launch.delegate->applicationWillFinishLaunching();
    launch.delegate->applicationDidFinishLaunching();
    // The library is never opened in this test, so help has to appear without waiting for it.
    launch.settle();
    EXPECT_TRUE(launch.steps.contains(QStringLiteral("showHelp")));
    UserDefaults::standard().removeObject(DefaultsKeys::showHelpOnLaunch);
}

TEST_F(AppDelegateTest, CrashReportingConsentDecidesAtLaunch)
{
    // An empty QVariant stands for no answer under that key. With no answer at all, the days of
    // use decide: 2 days lead to the question, 0 days do not.
    struct Case {
        const char* what;
        QVariant stored;
        QVariant earlier;
        qint64 days;
        bool starts;
        bool asksLater;
    } cases[] = {
        {"agreed", true, {}, 0, true, false},
        {"declined", false, {}, 5, false, false},
        {"earlier key as a number", {}, qint64(1), 0, true, false},
        {"unanswered, used before", {}, {}, 2, false, true},
        {"unanswered, never used", {}, {}, 0, false, false},
    };
    for (const Case& c : cases) {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setObject(c.stored, DefaultsKeys::sendCrashReports);
        defaults.setObject(c.earlier, DefaultsKeys::sendCrashReportsEarlierName);
        defaults.setInteger(c.days, DefaultsKeys::daysActiveCount);
        Launch launch(QStringLiteral("15.0.0"));
        launch.delegate->applicationWillFinishLaunching();
        launch.delegate->applicationDidFinishLaunching();
        EXPECT_EQ(launch.steps.contains(QStringLiteral("startCrashReporting")), c.starts) << c.what;
        // The 1 stored under the earlier key counts as consent: it must be readable as true under
        // the current key, with the earlier key gone.
        if (c.earlier.isValid()) {
            EXPECT_FALSE(defaults.hasStoredValue(DefaultsKeys::sendCrashReportsEarlierName)) << c.what;
            EXPECT_TRUE(defaults.boolForKey(DefaultsKeys::sendCrashReports)) << c.what;
        }
        // No events have been pumped since the launch, so even a user who will be asked must not
        // have been asked yet.
        EXPECT_FALSE(launch.steps.contains(QStringLiteral("askForCrashReportingConsent"))) << c.what;
        if (c.asksLater) {
            pumpUntil([&] { return launch.steps.contains(QStringLiteral("askForCrashReportingConsent")); });
            EXPECT_TRUE(launch.steps.contains(QStringLiteral("askForCrashReportingConsent"))) << c.what;
        }
        defaults.removeObject(DefaultsKeys::sendCrashReports);
        defaults.removeObject(DefaultsKeys::daysActiveCount);
    }
}

TEST_F(AppDelegateTest, DaysOfActiveUseGrowAtMostOncePerRunAndDay)
{
    const QDateTime monday(QDate(2026, 3, 9), QTime(10, 0));
    AppClock::setNowForTesting([monday] { return monday; });
    UserDefaults& defaults = UserDefaults::standard();
    {
        // Each AppDelegate stands for one run of the application. The second call in the same run
        // adds nothing, so the count stays at 1.
        AppDelegate run;
        run.incrementDaysActivelyUsed();
        run.incrementDaysActivelyUsed();
        EXPECT_EQ(defaults.integerForKey(DefaultsKeys::daysActiveCount), 1);
    }
    {
        AppDelegate sameDay;
        // An hour later is 11:00 on the same date, so a new run alone does not raise the count;
        // the stored date prevents it.
        AppClock::setNowForTesting([monday] { return monday.addSecs(3600); });
        sameDay.incrementDaysActivelyUsed();
        EXPECT_EQ(defaults.integerForKey(DefaultsKeys::daysActiveCount), 1);
    }
    {
        AppDelegate nextDay;
        // A day later the date differs, so the count goes from 1 to 2 and the stored date moves on
        // with it.
        AppClock::setNowForTesting([monday] { return monday.addDays(1); });
        nextDay.incrementDaysActivelyUsed();
        EXPECT_EQ(defaults.integerForKey(DefaultsKeys::daysActiveCount), 2);
        EXPECT_EQ(defaults.dateForKey(DefaultsKeys::dateLastActive), std::optional<QDateTime>(monday.addDays(1)));
    }
}

TEST_F(AppDelegateTest, TheMovePromptsNameAndTheSupportFolder)
{
    // The version "2.1b3" gives the Beta name and "2.1" the plain one. With an empty application
    // name the third argument is used as it stands, with no second ".app" added.
    EXPECT_EQ(AppDelegate::moveTargetName(QStringLiteral("Morvane"), QStringLiteral("2.1b3"), QStringLiteral("x")),
              QStringLiteral("Morvane Beta.app"));
    EXPECT_EQ(AppDelegate::moveTargetName(QStringLiteral("Morvane"), QStringLiteral("2.1"), QStringLiteral("x")),
              QStringLiteral("Morvane.app"));
    EXPECT_EQ(AppDelegate::moveTargetName(QString(), QStringLiteral("2.1"), QStringLiteral("Current.app")),
              QStringLiteral("Current.app"));

    const std::optional<QString> folder = AppDelegate::applicationSupportURL();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvane"));
    // The folder must exist on disk by the time its path is returned, not just be named.
    EXPECT_TRUE(QDir(*folder).exists());
}

TEST_F(AppDelegateTest, QuitEndsTheApplicationThroughTheDelegate)
{
    Launch launch(QStringLiteral("15.0.0"));
    QAction quit;
    ActionRouter::setSelector(&quit, "quit:");
    // Neither launch method has been called, so the delegate must answer "quit:" from its
    // construction on.
    EXPECT_TRUE(ActionRouter::shared().validate(&quit));
    EXPECT_TRUE(ActionRouter::shared().sendAction("quit:", nullptr, &quit));
    EXPECT_EQ(launch.terminations, 1);
}

} // namespace
