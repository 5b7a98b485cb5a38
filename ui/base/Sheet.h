#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Shows a controller's view as a window-modal sheet over `window` (opened, not run); `didClose` runs once after the
// sheet was accepted or rejected. The sheet is deleted with its window or by its owner.
QDialog* presentViewAsSheet(QWidget* view, QWidget* window, const QString& objectName, const QString& title,
                            QSize size, std::function<void()> didClose);
