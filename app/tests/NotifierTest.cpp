/*
 * Checks the notices of the main window on a clock that the tests advance by hand, so the 1.2 s
 * countdown needs no real waiting. Each test builds its own Fixture, shows notices through the
 * controller and reads the text, opacity and visibility back from the notice's window and window
 * controller. The fade is a Qt animation that the fake clock does not drive, so the tests move it
 * with setCurrentTime(). The focus test works with real window events instead.
 */
#include "app/MainWindowController.h"
#include "platform/testing/QtPrinters.h"
#include "app/NotifierContentView.h"
#include "app/NotifierWindow.h"
#include "app/NotifierWindowController.h"
#include "app/tests/FakeScheduler.h"
#include "platform/testing/EventPump.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Fixture {
    // Declared before the controller, which uses its scheduler, so it is destroyed after it.
    FakeScheduler clock;
    MainWindowController controller;

    // The fake scheduler is installed before the window is shown, and so before a notice can start
    // a countdown in real time.
    Fixture()
    {
        controller.setScheduler(clock.scheduler());
        controller.showWindow(nullptr);
        QApplication::setActiveWindow(controller.window());
    }
    NotifierWindow* notice() { return controller.notifierWindowController()->window(); }
    QString title() { return controller.notifierWindowController()->titleTextField()->text(); }
    QString subtitle() { return controller.notifierWindowController()->subtitleTextField()->text(); }
};

TEST(Notifier, StaysUntilOnePointTwoSecondsAfterTheLastNotice)
{
    Fixture f;
    f.controller.showNotifier(QStringLiteral("Beach"), QStringLiteral("✓ Added to 3 Photos"), false);
    EXPECT_TRUE(f.notice()->isVisible());
    // The notice is a child window while it stays up. It leaves this list when the fade begins,
    // although it is still visible then.
    EXPECT_EQ(f.controller.window()->childWindows(), QList<QWidget*>{f.notice()});

    // On the fake clock the first notice would end at 1200 ms. The second comes at 1000 ms and
    // ends at 2200 ms, so at 2000 ms the notice must still be up with no fade.
    f.clock.advance(1000);
    f.controller.showNotifier(QStringLiteral("Sunset"), QStringLiteral("⤬ Removed from 1 Photos"), false);
    f.clock.advance(1000); // 2.0 s after the first notice: the first countdown was cancelled
    EXPECT_TRUE(f.notice()->isVisible());
    EXPECT_EQ(f.title(), QStringLiteral("Sunset"));
    EXPECT_EQ(f.subtitle(), QStringLiteral("⤬ Removed from 1 Photos"));
    EXPECT_FALSE(f.controller.notifierFadeAnimation());

    f.clock.advance(200); // 1.2 s after the second notice
    EXPECT_TRUE(f.controller.window()->childWindows().isEmpty());
    QPropertyAnimation* fade = f.controller.notifierFadeAnimation();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 400);
    // Jumping to the end finishes the animation at once, and the notice has to be hidden by then.
    fade->setCurrentTime(fade->duration());
    EXPECT_FALSE(f.notice()->isVisible());
}

TEST(Notifier, ANewNoticeDuringTheFadeShowsAtFullOpacity)
{
    Fixture f;
    f.controller.showNotifier(QStringLiteral("One"), std::nullopt, false);
    f.clock.advance(1200);
    QPropertyAnimation* fade = f.controller.notifierFadeAnimation();
    ASSERT_TRUE(fade);
    // Halfway through the 400 ms fade the notice is partly transparent, so an opacity of 1.0
    // afterwards proves that the new notice reset it. The stopped animation object is still read
    // after that call.
    fade->setCurrentTime(200);
    f.controller.showNotifier(QStringLiteral("Two"), std::nullopt, false);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(f.notice()->windowOpacity(), 1.0);
    EXPECT_TRUE(f.notice()->isVisible());
}

TEST(Notifier, TitlesWithAndWithoutTheWarningSign)
{
    Fixture f;
    struct Case {
        QString title;
        std::optional<QString> subtitle;
        bool warning;
        QString shownTitle;
        QString shownSubtitle;
    } cases[] = {
        {QStringLiteral("Cannot Load Photo"), QStringLiteral("Internet connection required"), true,
         QStringLiteral("\u26A0\uFE0F Cannot Load Photo"), QStringLiteral("Internet connection required")},
        {QStringLiteral("Beach"), QStringLiteral("✓ Added to 2 Photos"), false, QStringLiteral("Beach"),
         QStringLiteral("✓ Added to 2 Photos")},
        {QStringLiteral("Plain"), std::nullopt, false, QStringLiteral("Plain"), QString()},
    };
    // All cases share one fixture, so each notice replaces the one before. The last case has no
    // subtitle and must clear "✓ Added to 2 Photos" left by the second.
    for (const Case& c : cases) {
        f.controller.showNotifier(c.title, c.subtitle, c.warning);
        EXPECT_EQ(f.title(), c.shownTitle);
        EXPECT_EQ(f.subtitle(), c.shownSubtitle);
        EXPECT_EQ(f.controller.notifierWindowController()->title(), std::optional<QString>(c.shownTitle));
    }
}

TEST(Notifier, NeverTakesTheFocusAndIsACapsuleAtAnySize)
{
    Fixture f;
    // The main window must be active beforehand, or the comparison with activeWindow() below would
    // say nothing about the notice.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.controller.window()));
    f.controller.showNotifier(QStringLiteral("Title"), QStringLiteral("Short"), false);
    EXPECT_TRUE(f.notice()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(f.notice()->testAttribute(Qt::WA_ShowWithoutActivating));
    // Once the notice is on the screen, activation would have happened.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.notice()));
    pumpEvents();
    EXPECT_EQ(QApplication::activeWindow(), f.controller.window());

    NotifierContentView* content = f.controller.notifierWindowController()->contentView();
    // Taken before the second notice, whose 640 characters of subtitle need more height. The
    // radius has to follow: a height of 60 would mean a radius of 30.
    const int shortHeight = content->height();
    EXPECT_EQ(content->cornerRadius(), shortHeight / 2.0);
    f.controller.showNotifier(QStringLiteral("Title"), QString(QStringLiteral("a long subtitle ")).repeated(40), false);
    EXPECT_GT(content->height(), shortHeight);
    EXPECT_EQ(content->cornerRadius(), content->height() / 2.0);
}

} // namespace
