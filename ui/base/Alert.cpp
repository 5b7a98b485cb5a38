/*
 * Turns an Alert into a QMessageBox, blocks until it closes and maps the clicked button back to
 * its place among the titles.
 */
#include "ui/base/Alert.h"

#include <QMessageBox>
#include <QPushButton>

int runModalAlert(const Alert& alert)
{
    QMessageBox box;
    switch (alert.style) {
    case Alert::Style::Informational:
        box.setIcon(QMessageBox::Information);
        break;
    case Alert::Style::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Alert::Style::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    for (const QString& title : alert.buttons) {
        // The list's size before the append is the index of the title being added, so with
        // destructiveButton 1 the second title gets the destructive role.
        const QMessageBox::ButtonRole role = buttons.size() == alert.destructiveButton ? QMessageBox::DestructiveRole
            : buttons.isEmpty()                                                     ? QMessageBox::AcceptRole
                                                                                    : QMessageBox::RejectRole;
        buttons.append(box.addButton(title, role));
    }
    if (buttons.isEmpty())
        buttons.append(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    // Roles can change the order on screen, so the answer comes from this list, which keeps the
    // order of the titles.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}
