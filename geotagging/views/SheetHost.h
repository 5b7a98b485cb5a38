#pragma once

#include <QPointer>
#include <QString>

class PlatformViewController;
class QDialog;
class QWidget;

// Shows a controller's view as a window-modal sheet over a window and takes it away again. Dismissing twice, or
// after the window went away, does nothing.
class SheetHost {
public:
    // The sheet is named `objectName` so tests and journeys find it; `parent`'s window presents it.
    static QDialog* present(QWidget* parent, PlatformViewController& controller, const QString& objectName);
    static void dismiss(PlatformViewController& controller);
    // The dialog showing the controller's view, if any.
    static QDialog* sheetOf(PlatformViewController& controller);
};
