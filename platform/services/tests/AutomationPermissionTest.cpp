/*
 * Checks how a permission request goes from a silent query to a question for the user, and from
 * there to the action or an alert. The fixture swaps in a fake host, an alert runner and a pane
 * presenter, and the tests send their requests through its request(). A granted silent answer runs
 * the action within the call. An undecided one is put to the user on another thread and its answer
 * comes back through the main event loop, so those tests must let events run before they read the
 * counters.
 */
#include "platform/services/AutomationPermission.h"
#include "platform/services/Gatewise.h"
#include "platform/services/ScriptingHost.h"

#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Answers as the test says; counts the questions and on which thread the user was asked.
class FakeHost : public ScriptingHost {
public:
    std::optional<QString> name = QStringLiteral("Photos");
    int silentAnswer = permissionGranted;
    int askedAnswer = permissionGranted;
    // Atomic because the question is asked on a worker thread while the test reads these on the
    // main thread.
    std::atomic<int> asks = 0;
    std::atomic<bool> askedOnMain = false;

    std::optional<QString> runningApplicationForBundleIdentifier(const QString&) override { return name; }
    int determinePermission(const QString&, bool askUserIfNeeded) override
    {
        // The silent query returns before the counter, so asks counts only the times the user
        // would see a question.
        if (!askUserIfNeeded)
            return silentAnswer;
        ++asks;
        askedOnMain = QThread::currentThread() == qApp->thread();
        return askedAnswer;
    }
};

struct Gate : ::testing::Test {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    QList<QString> alerts;
    // Index of the button pressed, in the order the alert lists them: 0 opens the privacy
    // settings, 1 cancels.
    int alertAnswer = 1;
    QList<QString> panes;
    int runs = 0;

    void SetUp() override
    {
        ScriptingHost::setCurrent(host);
        AutomationPermission::setAlertRunnerForTesting(
            [this](const QString& message, const QString& informative, const QStringList& buttons) {
                alerts.append(message);
                EXPECT_EQ(informative, QStringLiteral("Please allow automation in Privacy Settings."));
                EXPECT_EQ(buttons, (QStringList{QStringLiteral("Open Privacy Settings"), QStringLiteral("Cancel")}));
                return alertAnswer;
            });
        Gatewise::setPresenterForTesting([this](const QString& pane) { panes.append(pane); });
    }
    void TearDown() override
    {
        // The alert runner and the presenter capture this fixture, so they must be removed before
        // it is destroyed.
        ScriptingHost::setCurrent(nullptr);
        AutomationPermission::setAlertRunnerForTesting(nullptr);
        Gatewise::setPresenterForTesting(nullptr);
    }
    void request(const QObject* owner)
    {
        AutomationPermission::withPhotosAutomationPermission(QStringLiteral("com.apple.Photos"), owner,
                                                            [this](const QObject*) { ++runs; });
    }
};

TEST_F(Gate, GrantedRunsAtOnceWithoutAsking)
{
    QObject owner;
    request(&owner);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(host->asks, 0);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(Gate, NotRunningDoesNothing)
{
    host->silentAnswer = ScriptingHost::processNotFound;
    QObject owner;
    request(&owner);
    QTest::qWait(0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(host->asks, 0);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(Gate, UndecidedAsksOffTheMainThreadThenRuns)
{
    host->silentAnswer = ScriptingHost::notPermitted;
    QObject owner;
    request(&owner);
    // Even with a granting answer nothing has run yet: the action needs a turn of the main event
    // loop, which starts only in the wait below.
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 10000));
    EXPECT_EQ(host->asks, 1);
    EXPECT_FALSE(host->askedOnMain);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(Gate, RefusedExplainsAndOffersThePrivacyPane)
{
    host->silentAnswer = ScriptingHost::notPermitted;
    host->askedAnswer = ScriptingHost::notPermitted;
    alertAnswer = 0;
    QObject owner;
    request(&owner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }, 10000));
    EXPECT_EQ(alerts.first(), QStringLiteral("%1 needs your permission to automate Photos.")
                                  .arg(QGuiApplication::applicationDisplayName()));
    EXPECT_EQ(panes, QList<QString>{GatewisePrivacyAutomation});
    // The pane was opened with these stop conditions set on the shared kit: quitting the settings
    // or activating the host application ends it, merely deactivating the settings does not.
    EXPECT_TRUE(Gatewise::sharedKit().stopOnQuitOfSystemPreferences());
    EXPECT_FALSE(Gatewise::sharedKit().stopOnDeactivateOfSystemPreferences());
    EXPECT_TRUE(Gatewise::sharedKit().stopOnActivateOfHostApplication());
    EXPECT_EQ(runs, 0);

    // Cancel opens nothing.
    alertAnswer = 1;
    request(&owner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 2; }, 10000));
    // Still the one pane from the first round, since the second alert was cancelled.
    EXPECT_EQ(panes.size(), 1);
}

// Every answer from the global queue has been handed to the main thread and run there.
void settle()
{
    // The order matters: the worker must finish first, so that its answer is already queued when
    // the events are processed. The other way round the answer could be missed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

TEST_F(Gate, AnOwnerGoneWhileTheUserAnswersCancelsTheAction)
{
    host->silentAnswer = ScriptingHost::notPermitted;
    auto owner = std::make_unique<QObject>();
    request(owner.get());
    // The owner goes before the event loop turns, so the answer always comes back to an owner that
    // no longer exists.
    owner.reset();
    settle();
    EXPECT_EQ(host->asks, 1);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(alerts.isEmpty());

    // After a refusal the alert is still shown.
    host->askedAnswer = ScriptingHost::notPermitted;
    owner = std::make_unique<QObject>();
    request(owner.get());
    owner.reset();
    settle();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(runs, 0);
}

TEST_F(Gate, NoNameNoQuestion)
{
    host->silentAnswer = ScriptingHost::notPermitted;
    host->name = std::nullopt;
    QObject owner;
    request(&owner);
    QTest::qWait(0);
    EXPECT_EQ(host->asks, 0);
    EXPECT_EQ(runs, 0);
}

} // namespace
