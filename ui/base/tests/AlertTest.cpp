/*
 * Runs the alert for real and answers it from a timer callback, checking both the returned index
 * and the roles the box gave its buttons.
 */
#include "ui/base/Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// The alert as the user meets it: a modal box whose destructive button shows as one, answered by a click.
TEST(Alert, TheDestructiveButtonIsMarkedAndAClickAnswersWithItsIndex)
{
    Alert alert;
    alert.messageText = QStringLiteral("Clear existing location information?");
    alert.buttons = QStringList{QStringLiteral("Skip"), QStringLiteral("Clear"), QStringLiteral("Cancel")};
    alert.destructiveButton = 1;
    QList<QMessageBox::ButtonRole> roles;
    // Queued before runModalAlert because that call does not return until the box is answered. The
    // callback runs inside the box's own event loop, when activeModalWidget can find it, and its
    // click on "Clear" ends the wait with index 1.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QAbstractButton* button : box->buttons())
            if (alert.buttons.contains(button->text()))
                roles.append(box->buttonRole(button));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Clear"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(runModalAlert(alert), 1);
    EXPECT_EQ(roles.count(QMessageBox::DestructiveRole), 1);
    EXPECT_EQ(roles.count(QMessageBox::AcceptRole), 1);
}
