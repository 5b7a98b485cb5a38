/*
 * Drives real widgets and reads back their state: geometry and colours against worked numbers,
 * mouse input against counters and signal spies. Presses come from QTest or from sendMouse, which
 * delivers a built event straight to a widget. Where a result may need the event loop, as a menu
 * opening does, the test pumps events first. Recorder is both parent and dragging delegate of the
 * image view, so one object counts what each role receives.
 */
#include "ui/controls/ActionButton.h"
#include "ui/controls/OverlayButton.h"
#include "ui/controls/PhotoSingleImageView.h"
#include "ui/controls/ToolbarMenuControl.h"
#include "ui/controls/ZoomSlider.h"

#include "platform/testing/EventPump.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(OverlayButton, DrawsInsetContentOnItsColours)
{
    OverlayButton button;
    button.setText(QStringLiteral("Next"));
    button.resize(80, 40);
    EXPECT_EQ(button.bgColor(), QColor::fromRgbF(1, 1, 1, 0.7));
    EXPECT_EQ(button.highlightColor(), QColor::fromRgbF(1, 1, 1, 0.8));
    EXPECT_EQ(button.cornerRadius(), 5.0);
    EXPECT_EQ(button.padding(), 7.0);
    // The padding comes off every side: 80 - 2 * 7 = 66 wide and 40 - 2 * 7 = 26 high.
    EXPECT_EQ(button.contentRect(), QRect(7, 7, 66, 26));
    EXPECT_EQ(button.currentBackgroundColor(), button.bgColor());
    button.setDown(true);
    EXPECT_EQ(button.currentBackgroundColor(), button.highlightColor());
    button.setDown(false);
    button.setPadding(3);
    EXPECT_EQ(button.contentRect(), QRect(3, 3, 74, 34));
    // grab renders the widget, so the paint code runs although the button is never shown.
    EXPECT_FALSE(button.grab().isNull());
}

TEST(ZoomSlider, LevelFollowsTheValue)
{
    ZoomSlider slider;
    slider.setRange(0, 100);
    slider.resize(208, 20);
    slider.setValue(0);
    EXPECT_EQ(slider.levelRect().width(), 0);
    EXPECT_EQ(slider.trackRect().height(), 3);
    slider.setValue(100);
    EXPECT_EQ(slider.levelRect().width(), 200); // the frame width less 8
    slider.setValue(50);
    EXPECT_EQ(slider.levelRect().width(), 100);
    // With minimum and maximum equal, the fraction would be a division by zero if levelRect did
    // not handle this case.
    slider.setRange(5, 5);
    EXPECT_EQ(slider.levelRect().width(), 0);
    EXPECT_FALSE(slider.grab().isNull());
}

TEST(ActionButton, OpensItsMenuUnderItselfOnMouseDown)
{
    QWidget window;
    auto* button = new ActionButton(&window);
    button->setText(QStringLiteral("Action"));
    button->resize(80, 24);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    button->setActionMenu(&menu);
    window.show();
    QSignalSpy clicked(button, &QPushButton::clicked);

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(pumpUntil([&] { return menu.isVisible(); }));
    EXPECT_TRUE(button->isDown());
    // The menu's top left corner is 4 below the button's bottom edge, which is at 24.
    EXPECT_EQ(menu.pos(), button->mapToGlobal(QPoint(0, 24 + 4)));
    menu.hide();
    // The button stays down just as long as its menu is open, and the press that opened it does
    // not count as a click.
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(clicked.count(), 0);

    button->setEnabled(false);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Gives a menu that opens with a delay the chance to appear, so that the check below does not
    // pass merely by being early.
    pumpEvents();
    EXPECT_FALSE(menu.isVisible());
}

TEST(ActionButton, WithoutAMenuIsAPlainButton)
{
    QWidget window;
    auto* button = new ActionButton(&window);
    button->resize(80, 24);
    window.show();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ToolbarMenuControl, CellAnswersNoActionAndSegmentsOpenTheirMenus)
{
    ToolbarMenuControl control;
    control.cell().setAction("switchPresentation:");
    EXPECT_TRUE(control.cell().action().isEmpty());
    EXPECT_EQ(control.cell().storedAction(), QByteArray("switchPresentation:"));
    QMenu menu;
    const int index = control.addSegment(QIcon(), QStringLiteral("Sort"), &menu);
    EXPECT_EQ(control.segmentCount(), 1);
    EXPECT_EQ(control.segment(index)->menu(), &menu);
    EXPECT_EQ(control.segment(index)->popupMode(), QToolButton::InstantPopup);
}

class Recorder : public QWidget, public PhotoSingleImageViewDraggingDelegate {
public:
    int drags = 0;
    QPoint dragStart;
    int parentPresses = 0;
    int parentDoubleClicks = 0;
    void beginDraggingImage(PhotoSingleImageView*, QMouseEvent* mouseDown) override
    {
        ++drags;
        // The position shows which event was handed over: the press that began the gesture or the
        // move that turned it into a drag.
        dragStart = mouseDown->pos();
    }

protected:
    // Counts the presses that the child view lets through; one that the view handles itself does
    // not arrive here.
    void mousePressEvent(QMouseEvent*) override { ++parentPresses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++parentDoubleClicks; }
};

void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // A move has no button that caused it; the buttons held during it go in `buttons`, which is
    // empty for a release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(PhotoSingleImageView, DragStartsWithTheMouseDownAndDoubleClicksGoToTheParent)
{
    Recorder parent;
    auto* view = new PhotoSingleImageView(&parent);
    view->resize(100, 100);
    view->setDraggingDelegate(&parent);
    parent.show();

    // A press and release without a move is no drag, and the view keeps the press from its parent.
    sendMouse(view, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    EXPECT_EQ(parent.drags, 0);
    EXPECT_EQ(parent.parentPresses, 0);

    sendMouse(view, QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, {40, 50}, Qt::LeftButton);
    // A second move in the same gesture must not begin another drag, so the count stays at 1.
    sendMouse(view, QEvent::MouseMove, {45, 55}, Qt::LeftButton);
    EXPECT_EQ(parent.drags, 1);
    EXPECT_EQ(parent.dragStart, QPoint(20, 30));
    sendMouse(view, QEvent::MouseButtonRelease, {45, 55}, Qt::NoButton);

    sendMouse(view, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton);
    EXPECT_EQ(parent.parentDoubleClicks, 1);

    // The same gesture without a delegate begins nothing, and the count is still the one from
    // before.
    view->setDraggingDelegate(nullptr);
    sendMouse(view, QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, {40, 50}, Qt::LeftButton);
    EXPECT_EQ(parent.drags, 1);
}

} // namespace
