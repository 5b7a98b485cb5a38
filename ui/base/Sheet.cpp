/*
 * Puts the view into a new dialog, which becomes its parent widget, and returns while the sheet is
 * still open.
 */
#include "ui/base/Sheet.h"

#include <QDialog>
#include <QVBoxLayout>

#include <memory>

QDialog* presentViewAsSheet(QWidget* view, QWidget* window, const QString& objectName, const QString& title,
                            QSize size, std::function<void()> didClose)
{
    auto* sheet = new QDialog(window, Qt::Sheet);
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    auto* box = new QVBoxLayout(sheet);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(view);
    sheet->resize(size);
    // The lambda's captures are const, so the callback sits behind a shared pointer; it is emptied
    // before it runs, and a second finished signal finds nothing to call.
    auto pending = std::make_shared<std::function<void()>>(std::move(didClose));
    QObject::connect(sheet, &QDialog::finished, sheet, [pending] {
        if (*pending)
            std::exchange(*pending, {})();
    });
    sheet->open();
    return sheet;
}
