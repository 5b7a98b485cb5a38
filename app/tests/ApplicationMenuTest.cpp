/*
 * Drives the application delegate and its windows with menu clicks, button clicks and stored
 * settings, and checks what comes of them: alerts, opened addresses, visible windows and written
 * defaults. Tests that need a delegate first put the shared UserDefaults in order with
 * prepareDefaults, then build an AppRun and read its alerts and opened lists. That order matters
 * because the defaults outlive a run, so one case's leftovers would reach the next. Time comes
 * from AppRun's clock, which starts at launch and moves only when a test sets it. The about and
 * preferences windows are also tested alone, without a delegate.
 */
#include "app/tests/QuietDelegate.h"
#include "app/NewsletterPrompt.h"
#include "app/PreferencesWindowController.h"
#include "app/QVAboutWindowController.h"
#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/QtPrinters.h"
#include "ui/base/AppClock.h"
#include "ui/base/DateAdditions.h"
#include "ui/base/DefaultsKeys.h"
#include "ui/base/MorvaneDefaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Noon leaves room within one day: the latest moment a test reaches is 4000 seconds on, 13:06:40.
const QDateTime launch(QDate(2026, 3, 10), QTime(12, 0));

// A run of the application on a clock the test sets.
struct AppRun : QuietDelegate {
    QDateTime now = launch;

    // The clock is replaced before the launch moment is reset and remembered, so that moment is
    // 12:00 on the test's clock, not the real time. Setting now to launch plus 301 seconds
    // afterwards puts the test 301 seconds into its run.
    AppRun()
    {
        AppClock::setNowForTesting([this] { return now; });
        DateAdditions::resetForTesting();
        DateAdditions::rememberLaunchMoment();
    }
    // The clock function holds this object's address, so it has to go before the object does.
    ~AppRun() { AppClock::setNowForTesting(nullptr); }
};

// Stored state before the run: the day count, the previous use and the newsletter answers.
void prepareDefaults(qint64 days, std::optional<int> previousUseDaysAgo, bool suppressed = false, bool prompted = false)
{
    UserDefaults& defaults = UserDefaults::standard();
    // An absent key is a state of its own here: no dateLastUsed means never used before. The
    // licence version is not among these keys, and the licence test relies on that.
    for (const QString& key : {DefaultsKeys::newsletterSupressed, DefaultsKeys::newsletterSubscribed,
                               DefaultsKeys::newsletterPrompted, DefaultsKeys::dateLastPrompted, DefaultsKeys::dateLastUsed})
        defaults.removeObject(key);
    defaults.setInteger(days, DefaultsKeys::daysActiveCount);
    if (previousUseDaysAgo)
        defaults.setObject(launch.addDays(-*previousUseDaysAgo), DefaultsKeys::dateLastUsed);
    if (suppressed)
        defaults.setBool(true, DefaultsKeys::newsletterSupressed);
    if (prompted)
        defaults.setObject(launch, DefaultsKeys::dateLastPrompted);
    // Initialisation is repeated after the values above are stored, so that it meets this case's
    // state and not an earlier one's.
    MorvaneDefaults::resetForTesting();
    MorvaneDefaults::initialize(defaults);
}

TEST(NewsletterPrompt, AsksOnlyWhenEveryRuleAllows)
{
    // The first row is one that asks, and each refusing row differs from it in a single value, so
    // a failure points at one rule. The limits are tested from both sides: a day count of 6 asks
    // and 5 does not, 301 seconds asks and 300 does not, a previous use two days ago asks and
    // three days ago does not.
    const struct Case {
        const char* name;
        qint64 days;
        std::optional<int> previousUseDaysAgo;
        int secondsIntoRun;
        bool suppressed;
        bool promptedToday;
        bool asks;
    } cases[] = {
        {"a regular user five minutes in", 6, 1, 301, false, false, true},
        {"used two days ago", 6, 2, 301, false, false, true},
        {"day count of 5", 5, 1, 301, false, false, false},
        {"previous use three days ago", 6, 3, 301, false, false, false},
        {"first five minutes of the run", 6, 1, 300, false, false, false},
        {"never used before", 6, std::nullopt, 301, false, false, false},
        {"declined earlier", 6, 1, 301, true, false, false},
        {"another prompt today", 6, 1, 301, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepareDefaults(c.days, c.previousUseDaysAgo, c.suppressed, c.promptedToday);
        AppRun run;
        run.now = launch.addSecs(c.secondsIntoRun);
        run.delegate->promptForNewsletterIfNeeded();
        EXPECT_EQ(run.alerts.size(), c.asks ? 1 : 0);
    }
}

TEST(NewsletterPrompt, TheAnswersAndOncePerRun)
{
    // The answer is the index of the pressed button in the list checked below: 0 opens the page, 1
    // puts the question off, 2 suppresses it for good.
    const struct Case {
        int answer;
        bool opensPage;
        bool suppressed;
    } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        prepareDefaults(6, 1);
        AppRun run;
        run.answer = c.answer;
        run.now = launch.addSecs(400);
        run.delegate->promptForNewsletterIfNeeded();
        // Stops the test when nothing was asked, because first() needs a non-empty list.
        ASSERT_EQ(run.alerts.size(), 1);
        const Alert& alert = run.alerts.first();
        EXPECT_EQ(alert.messageText, QStringLiteral("Sign up for News from Quorvel Software"));
        EXPECT_TRUE(alert.informativeText.startsWith(QStringLiteral("We hope you enjoy using Morvane. Don't forget")));
        EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Later"), QStringLiteral("No, Thanks")}));
        EXPECT_EQ(run.opened.size(), c.opensPage ? 1 : 0);
        if (c.opensPage) {
            EXPECT_EQ(run.opened.first().query(), QStringLiteral("referrer=Morvane"));
        }
        UserDefaults& defaults = UserDefaults::standard();
        EXPECT_EQ(defaults.boolForKey(DefaultsKeys::newsletterSupressed), c.suppressed);
        // Expected after all three answers: "Later" leaves the suppressed key false, yet it too
        // ends the asking for this run.
        EXPECT_TRUE(defaults.boolForKey(DefaultsKeys::newsletterPrompted));
        EXPECT_FALSE(run.delegate->canPromptForNewsletter());
        // Not again in this run, nor later the same day.
        run.now = run.now.addSecs(3600);
        // The clock now reads 13:06:40 on the same day: 12:00 plus 400 and then 3600 seconds.
        run.delegate->promptForNewsletterIfNeeded();
        EXPECT_EQ(run.alerts.size(), 1);
    }
}

// Looks only at the items directly in each top-level menu, not in submenus. The first item with
// the selector wins, and nullptr means none has it.
QAction* itemFor(QMenuBar* menuBar, const QByteArray& action)
{
    for (QAction* entry : menuBar->actions())
        if (QMenu* menu = entry->menu())
            for (QAction* item : menu->actions())
                if (ActionRouter::selector(item) == action)
                    return item;
    return nullptr;
}

// Opens the item's menu and clicks the item, as a user does; false when the item could not be clicked.
bool clickMenuItem(QMenuBar* menuBar, const QByteArray& action)
{
    QAction* item = itemFor(menuBar, action);
    if (!item)
        return false;
    // The item's parent serves as the menu to open, which holds only for items created as children
    // of their menu; for others the click is given up.
    auto* menu = qobject_cast<QMenu*>(item->parent());
    if (!menu)
        return false;
    // popup() returns at once, where exec() would block until the menu closed and the click below
    // would never be sent.
    menu->popup(QPoint(0, 0));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    // Read once the menu is open, so that changes made on opening count, and before the click,
    // whose action might change the state again.
    const bool enabled = item->isEnabled();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    menu->hide();
    return enabled;
}

TEST(ApplicationMenu, ActionsOpenTheirPagesAndWindows)
{
    prepareDefaults(0, std::nullopt);
    AppRun run;
    // Declared after run, so the menu bar is destroyed before the delegate that made it.
    std::unique_ptr<QMenuBar> menuBar(run.delegate->makeMainMenu());

    ASSERT_TRUE(clickMenuItem(menuBar.get(), "showReleaseNotes:"));
    ASSERT_TRUE(clickMenuItem(menuBar.get(), "signUpForNews:"));
    ASSERT_TRUE(clickMenuItem(menuBar.get(), "showURL:"));
    ASSERT_EQ(run.opened.size(), 3);
    EXPECT_EQ(run.opened.at(0).toString(), QStringLiteral("https://www.quorvel.com/morvane/releasenotes/"));
    EXPECT_EQ(run.opened.at(1).toString(), QStringLiteral("https://www.quorvel.com/newsletter/?referrer=Morvane"));
    EXPECT_EQ(run.opened.at(2).toString(), QStringLiteral("https://www.quorvel.com/morvane/"));

    // A button carries no address: showURL: from it opens nothing.
    QPushButton button;
    ActionRouter::shared().sendAction("showURL:", nullptr, &button);
    EXPECT_EQ(run.opened.size(), 3);

    ASSERT_TRUE(clickMenuItem(menuBar.get(), "showAboutWindow:"));
    QVAboutWindowController* about = run.delegate->aboutWindowController();
    EXPECT_TRUE(about->window()->isVisible());
    ASSERT_TRUE(clickMenuItem(menuBar.get(), "showPreferences:"));
    EXPECT_TRUE(run.delegate->preferencesWindowController()->isVisible());

    // Without an updater nothing is checked; with one, the stand-in's failure is shown.
    run.delegate->setUpUpdater();
    ASSERT_TRUE(clickMenuItem(menuBar.get(), "checkForUpdates:"));
    // The failure need not be there when the click returns, so the test runs the event loop until
    // the alert comes, for at most ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.alerts.size() == 1; }, 10000));
    EXPECT_EQ(run.alerts.first().messageText, QStringLiteral("Update Check Failed"));
    EXPECT_EQ(run.alerts.first().informativeText,
              QStringLiteral("Updates are not checked in this build of Morvane: it has no update feed."));
    EXPECT_EQ(run.alerts.first().style, Alert::Style::Warning);

    // Without a main window the presets sheet has nowhere to go: its item is disabled.
    EXPECT_FALSE(clickMenuItem(menuBar.get(), "manageRenamePresets:"));
    about->window()->close();
    run.delegate->preferencesWindowController()->close();
}

TEST(AboutWindow, ButtonsChooseTheTextAndTheLicenceIsRecorded)
{
    // Counts how often the window reports that the licence was displayed. It is declared before
    // the controller and so outlives it.
    struct Recorder : QVAboutWindowDelegate {
        int notes = 0;
        void noteLicenseAgreementDisplay() override { ++notes; }
    } recorder;
    QVAboutWindowController about;
    about.setDelegate(&recorder);
    about.showWindow();
    QWidget* window = about.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("appName"))->text(), QStringLiteral("Morvane"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("appVersion"))->text(), QStringLiteral("Version 0.1.0 (Build 1)"));
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("appCopyright"))->text().startsWith(QStringLiteral("Copyright")));
    EXPECT_EQ(about.activeView()->objectName(), QStringLiteral("creditsView"));
    auto* credits = window->findChild<QPushButton*>(QStringLiteral("creditsButton"));
    auto* license = window->findChild<QPushButton*>(QStringLiteral("licenseAgreementButton"));
    auto* acknowledgments = window->findChild<QPushButton*>(QStringLiteral("acknowledgmentsButton"));
    // The button of the view on show is disabled; credits come first, so theirs is the one.
    EXPECT_FALSE(credits->isEnabled());
    EXPECT_EQ(license->text(), QStringLiteral("License Agreement"));
    EXPECT_EQ(recorder.notes, 0);

    QTest::mouseClick(license, Qt::LeftButton);
    EXPECT_EQ(about.activeView()->objectName(), QStringLiteral("licenseAgreementView"));
    EXPECT_TRUE(about.activeView()->isVisible());
    EXPECT_TRUE(credits->isEnabled());
    EXPECT_FALSE(license->isEnabled());
    // Only showing the licence counts: the number goes from 0 to 1 here and stays 1 when the
    // acknowledgments replace it.
    EXPECT_EQ(recorder.notes, 1);
    EXPECT_TRUE(static_cast<QTextBrowser*>(about.activeView())->toPlainText().contains(QStringLiteral("Exiv2")));

    QTest::mouseClick(acknowledgments, Qt::LeftButton);
    EXPECT_EQ(about.activeView()->objectName(), QStringLiteral("acknowledgmentsView"));
    EXPECT_TRUE(static_cast<QTextBrowser*>(about.activeView())->toPlainText().contains(QStringLiteral("Qt 5")));
    EXPECT_EQ(recorder.notes, 1);
}

TEST(AboutWindow, AMissingDocumentRemovesItsButton)
{
    QVAboutWindowController about;
    // Cleared before the first call of window(), so the window is first asked for with the
    // document already missing.
    about.setAcknowledgmentsURL(std::nullopt);
    QWidget* window = about.window();
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("acknowledgmentsButton")), nullptr);
    EXPECT_NE(window->findChild<QPushButton*>(QStringLiteral("licenseAgreementButton")), nullptr);
}

TEST(AboutWindow, TheLicenceIsShownAtLaunchUntilThisVersionWasSeen)
{
    // The version in force is 20260115. Nothing stored or a lower number shows the licence; the
    // same or a higher number does not.
    const struct Case {
        std::optional<qint64> stored;
        bool shown;
    } cases[] = {{std::nullopt, true}, {20251231, true}, {20260115, false}, {20270101, false}};
    for (const Case& c : cases) {
        // The 0 is only a label for the case with nothing stored; the key itself is removed below.
        SCOPED_TRACE(c.stored.value_or(0));
        UserDefaults& defaults = UserDefaults::standard();
        if (c.stored)
            defaults.setInteger(*c.stored, DefaultsKeys::licenseAgreementVersion);
        else
            defaults.removeObject(DefaultsKeys::licenseAgreementVersion);
        prepareDefaults(0, std::nullopt);
        AppRun run;
        run.delegate->applicationDidFinishLaunching();
        // Lets work that the launch queued run first; otherwise the check that no window came
        // could pass merely by being early.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVAboutWindowController* about = run.delegate->aboutWindowController();
        if (!c.shown) {
            // isWindowLoaded() is asked first, so window() is not called on a controller that has
            // no window yet.
            EXPECT_FALSE(about->isWindowLoaded() && about->window()->isVisible());
            // Both cases that show nothing have a stored number, so the dereference holds. A
            // higher number such as 20270101 must not be lowered to the current version.
            EXPECT_EQ(defaults.integerForKey(DefaultsKeys::licenseAgreementVersion), *c.stored);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return about->isWindowLoaded() && about->window()->isVisible(); }, 10000));
        EXPECT_EQ(about->activeView()->objectName(), QStringLiteral("licenseAgreementView"));
        EXPECT_EQ(defaults.integerForKey(DefaultsKeys::licenseAgreementVersion), 20260115);
        about->window()->close();
    }
}

TEST(PreferencesWindow, ItsBoxesWriteAndFollowTheDefaults)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(false, DefaultsKeys::showHelpOnLaunch);
    PreferencesWindowController preferences;
    preferences.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preferences));
    // The box is found by its object name, which is the defaults key it edits.
    auto* box = preferences.findChild<QCheckBox*>(DefaultsKeys::showHelpOnLaunch);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    // A check box reacts only on its indicator and label, so the click goes near the left edge;
    // the middle of a wide box could miss both.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(defaults.boolForKey(DefaultsKeys::showHelpOnLaunch));
    defaults.setBool(false, DefaultsKeys::showHelpOnLaunch);
    // No events are processed in between, so the box has to follow the change of the default
    // within the setBool call.
    EXPECT_FALSE(box->isChecked());
}

} // namespace
