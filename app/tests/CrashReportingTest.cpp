/*
 * Launches the application delegate with stored consent, an earlier key and a day count, and
 * checks whether crash reporting starts, a question is scheduled or nothing happens. Each case
 * writes its defaults first, because applicationDidFinishLaunching decides from them; AppRun then
 * supplies the endpoint and collects steps, scheduled calls and alerts. The crash client is shared
 * by the whole process, so AppRun resets it at both ends. The last test plants a crash marker
 * before launch and follows it through the feedback window to the client's outbox.
 */
#include "app/tests/QuietDelegate.h"
#include "app/QVCrashReportingCoordinator.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/services/SundeskIO.h"
#include "platform/services/TelvorClient.h"
#include "platform/testing/QtPrinters.h"
#include "ui/base/AppClock.h"
#include "ui/base/DefaultsKeys.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The .invalid domain is reserved and never resolves, so no report can reach a real server.
const QString endpoint = QStringLiteral("https://reports.invalid/1");

struct AppRun : QuietDelegate {
    // The endpoint is captured by value, so the function that fills in the services does not
    // depend on the parameter's lifetime.
    explicit AppRun(std::optional<QString> dsn = endpoint)
        : QuietDelegate([dsn](AppDelegate::Services& services) { services.crashReportingEndpoint = dsn; })
    {
        TelvorClient::resetForTesting();
    }
    ~AppRun() { TelvorClient::resetForTesting(); }
};

// An invalid QVariant, written {} in the tables, stands for an absent key, which differs from a
// stored false: absent means not answered, false means refused.
void setOrRemove(const QString& key, const QVariant& value)
{
    if (value.isValid())
        UserDefaults::standard().setObject(value, key);
    else
        UserDefaults::standard().removeObject(key);
}

TEST(CrashReporting, ConsentDecisions)
{
    // A boolean or number under the earlier key is moved to the new key and the earlier one
    // removed: 1 becomes true. A string is not taken as an answer, so it stays where it is and the
    // user is asked. When the new key has a value, it decides and the earlier key is left alone.
    // Without any answer, the day count separates a fresh installation (0, not asked) from one in
    // use (1, asked).
    const struct Case {
        const char* name;
        QVariant stored;
        QVariant earlier;
        qint64 days;
        bool starts;
        bool asks;
        QVariant storedAfter;
        bool earlierKept;
    } cases[] = {
        {"fresh installation", {}, {}, 0, false, false, {}, false},
        {"used before, not answered", {}, {}, 1, false, true, {}, false},
        {"agreed", true, {}, 3, true, false, true, false},
        {"refused", false, {}, 3, false, false, false, false},
        {"earlier key true", {}, true, 0, true, false, true, false},
        {"earlier key false", {}, false, 5, false, false, false, false},
        {"earlier key a number", {}, qint64(1), 0, true, false, true, false},
        {"earlier key a string", {}, QStringLiteral("YES"), 2, false, true, {}, true},
        {"new key wins over the earlier one", false, true, 2, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOrRemove(DefaultsKeys::sendCrashReports, c.stored);
        setOrRemove(DefaultsKeys::sendCrashReportsEarlierName, c.earlier);
        UserDefaults::standard().setInteger(c.days, DefaultsKeys::daysActiveCount);
        AppRun run;
        run.delegate->applicationDidFinishLaunching();
        EXPECT_EQ(run.steps.contains(QStringLiteral("startCrashReporting")), c.starts);
        EXPECT_EQ(run.delegate->telvorCoordinator() != nullptr, c.starts);
        // The question is only scheduled during launch, not shown; the size is asserted because
        // first() below needs an entry.
        ASSERT_EQ(run.scheduled.size(), c.asks ? 1 : 0);
        EXPECT_EQ(UserDefaults::standard().objectForKey(DefaultsKeys::sendCrashReports), c.storedAfter);
        EXPECT_EQ(UserDefaults::standard().objectForKey(DefaultsKeys::sendCrashReportsEarlierName).isValid(), c.earlierKept);
        if (c.asks) {
            EXPECT_EQ(run.scheduled.first().first, 2000);
        }
    }
}

TEST(CrashReporting, TheThreeAnswers)
{
    // The answer is the button's index. "Maybe Later" stores nothing, so the next launch finds the
    // question still open, while "No" stores false and settles it.
    const struct Case {
        int answer;
        QVariant stored;
        bool starts;
    } cases[] = {{0, true, true}, {1, {}, false}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        setOrRemove(DefaultsKeys::sendCrashReports, {});
        setOrRemove(DefaultsKeys::sendCrashReportsEarlierName, {});
        UserDefaults::standard().setInteger(1, DefaultsKeys::daysActiveCount);
        AppRun run;
        run.answer = c.answer;
        run.delegate->applicationDidFinishLaunching();
        ASSERT_EQ(run.scheduled.size(), 1);
        // Runs the scheduled question by hand instead of waiting out its delay.
        run.scheduled.first().second();
        ASSERT_EQ(run.alerts.size(), 1);
        const Alert& alert = run.alerts.first();
        EXPECT_EQ(alert.messageText, QStringLiteral("Help us improve Morvane."));
        EXPECT_EQ(alert.informativeText,
                  QStringLiteral("Allow Morvane to automatically upload anonymized reports should Morvane ever crash.\n\n"
                                 "You may change this setting at any time in Morvane settings."));
        EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("Maybe Later"), QStringLiteral("No")}));
        EXPECT_EQ(UserDefaults::standard().objectForKey(DefaultsKeys::sendCrashReports), c.stored);
        EXPECT_EQ(run.delegate->telvorCoordinator() != nullptr, c.starts);
        // c.starts is tested first because there is no coordinator to call when reporting did not
        // start.
        EXPECT_EQ(c.starts && run.delegate->telvorCoordinator()->isStarted(), c.starts);
    }
}

TEST(CrashReporting, NoEndpointNeverStarts)
{
    setOrRemove(DefaultsKeys::sendCrashReports, true);
    // Braces are needed: with parentheses this line would declare a function.
    AppRun run{QString()};
    run.delegate->applicationDidFinishLaunching();
    ASSERT_NE(run.delegate->telvorCoordinator(), nullptr);
    EXPECT_FALSE(run.delegate->telvorCoordinator()->isStarted());
    EXPECT_FALSE(TelvorClient::isStarted());
}

// The marker a crashed run leaves, as the crash handler writes it.
void leaveCrashMarker(const QString& eventId)
{
    const QString folder = *AppDelegate::applicationSupportURL() + QStringLiteral("/CrashReports");
    QDir().mkpath(folder);
    QFile marker(folder + QStringLiteral("/crash.marker"));
    // A failed ASSERT leaves only this helper, not the calling test, and it compiles only because
    // the helper returns void.
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("morvane-crash-marker 1\nevent " + eventId.toLatin1() + "\nsignal 11\n");
}

TEST(CrashReporting, TheNextStartOffersFeedbackOnceADay)
{
    QDateTime now(QDate(2026, 4, 2), QTime(9, 0));
    AppClock::setNowForTesting([&now] { return now; });
    const QString eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    // With now at 9:00 on 2 April, 600 seconds ago is 8:50 the same day and gives no offer, while
    // 90000 seconds ago is 8:00 the day before and gives one. A last offer in the future counts as
    // recent.
    const struct Case {
        const char* name;
        std::optional<qint64> lastOfferSecondsAgo;
        bool offered;
    } cases[] = {
        {"never offered", std::nullopt, true},
        {"ten minutes ago", 600, false},
        {"a clock set back: an hour ahead", -3600, false},
        {"a day and an hour ago", 90000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOrRemove(DefaultsKeys::sendCrashReports, true);
        // The value is subtracted, so -3600 gives a time one hour ahead, 10:00.
        const QVariant last = c.lastOfferSecondsAgo ? QVariant(now.addSecs(-*c.lastOfferSecondsAgo)) : QVariant();
        setOrRemove(DefaultsKeys::lastInteractiveCrashReport, last);
        // Written anew for every case, so that only the time of the last offer differs between
        // them.
        leaveCrashMarker(eventId);
        QWidget window;
        window.show();
        window.activateWindow();
        // The window has to be active before the launch, so that the application already has a
        // window in front when feedback is due.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        AppRun run;
        run.delegate->applicationDidFinishLaunching();
        SundeskIO& sundesk = SundeskIO::sharedSundesk();
        if (!c.offered) {
            QCoreApplication::processEvents();
            EXPECT_EQ(sundesk.window(), nullptr);
            // A start that offers nothing must not move the time of the last offer, or frequent
            // crashes would keep postponing the next one.
            EXPECT_EQ(UserDefaults::standard().objectForKey(DefaultsKeys::lastInteractiveCrashReport), last);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return sundesk.window() && sundesk.window()->isVisible(); }, 10000));
        QWidget* support = sundesk.window();
        EXPECT_EQ(support->windowTitle(), QStringLiteral("Crash Report"));
        EXPECT_EQ(support->findChild<QPlainTextEdit*>(QStringLiteral("body"))->toPlainText(),
                  QStringLiteral("Morvane crashed when I tried following:\n"));
        EXPECT_EQ(sundesk.metadata().value(QStringLiteral("telvorEventId")).toString(), eventId);
        EXPECT_TRUE(sundesk.metadata().value(QStringLiteral("CrashReport")).toString().endsWith(eventId));
        // Exact equality works because the test's clock stands still.
        EXPECT_EQ(UserDefaults::standard().dateForKey(DefaultsKeys::lastInteractiveCrashReport), now);

        // What the user sends becomes feedback for that crash; then the crash entries leave the client.
        QTest::keyClicks(support->findChild<QPlainTextEdit*>(QStringLiteral("body")), QStringLiteral("dropping a GPX"));
        QTest::mouseClick(support->findChild<QPushButton*>(QStringLiteral("send")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sundesk.window() == nullptr; }, 10000));
        EXPECT_TRUE(TelvorClient::outboxEntries().contains(eventId + QStringLiteral(".feedback.json")));
        EXPECT_FALSE(sundesk.metadata().contains(QStringLiteral("telvorEventId")));
        // The SundeskIO object is shared and outlives this run, so the crash's event id and
        // delegate must be gone before the next case uses it.
        EXPECT_EQ(sundesk.delegate(), nullptr);
    }
    // Drops the clock function, which refers to the local variable now.
    AppClock::setNowForTesting(nullptr);
}

} // namespace
