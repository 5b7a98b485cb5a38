/*
 * Wraps a controller's view in a dialog that owns the controller and deletes itself on closing, so
 * closing the sheet ends both.
 */
#include "geotagging/views/SheetHost.h"

#include "ui/base/PlatformViewController.h"

#include <QDialog>
#include <QVBoxLayout>

QDialog* SheetHost::present(QWidget* parent, PlatformViewController& controller, const QString& objectName)
{
    auto* sheet = new QDialog(parent ? parent->window() : nullptr, Qt::Sheet);
    sheet->setObjectName(objectName);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(sheet);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(controller.view());
    // The controller lives as long as its sheet.
    controller.setParent(sheet);
    sheet->open();
    return sheet;
}

QDialog* SheetHost::sheetOf(PlatformViewController& controller)
{
    // Asking an unloaded controller for its view could build one just to answer the question.
    QWidget* view = controller.isViewLoaded() ? controller.view() : nullptr;
    return view ? qobject_cast<QDialog*>(view->window()) : nullptr;
}

void SheetHost::dismiss(PlatformViewController& controller)
{
    QDialog* sheet = sheetOf(controller);
    // A closed sheet is hidden while its deletion is pending, so a second call stops here.
    if (!sheet || !sheet->isVisible())
        return;
    sheet->close();
}
