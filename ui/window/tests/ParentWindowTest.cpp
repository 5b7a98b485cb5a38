/*
 * Plays one popup through three clicks: a right click and a click into the popup itself leave it
 * open, and a left click into the parent's content closes it. The popup's controller counts how
 * often it was told to end editing.
 */
#include "ui/window/ChildWindowController.h"
#include "ui/window/ParentWindow.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SearchPopup : public QObject, public ChildWindowController {
public:
    QWidget* childWindow() const override { return window; }
    void endSearchFieldEditing() override { ++editingEnded; }
    QWidget* window = nullptr;
    int editingEnded = 0;
};

TEST(ParentWindow, ALeftClickIntoTheWindowClosesTheChildWindowControllersWindows)
{
    ParentWindow parent;
    auto* content = new QLabel(QStringLiteral("content"));
    parent.setCentralWidget(content);
    parent.resize(400, 300);
    auto* popupWindow = new QWidget;
    SearchPopup popup;
    popup.window = popupWindow;
    // Adding comes before showing, because the new parent hides the widget; from here on the
    // parent also owns it.
    parent.addChildWindow(popupWindow);
    parent.addChildWindowController(&popup);
    parent.show();
    popupWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(parent.childWindows(), QList<QWidget*>{popupWindow});

    QTest::mouseClick(content, Qt::RightButton);
    EXPECT_TRUE(popupWindow->isVisible());
    QTest::mouseClick(popupWindow, Qt::LeftButton); // a click into the child itself leaves it
    EXPECT_TRUE(popupWindow->isVisible());

    QTest::mouseClick(content, Qt::LeftButton);
    // At least one rather than exactly one: the label ignores the press, which then travels up
    // through the parent and meets the filter again.
    EXPECT_GE(popup.editingEnded, 1);
    EXPECT_FALSE(popupWindow->isVisible());
    EXPECT_TRUE(parent.childWindows().isEmpty());
}

} // namespace
