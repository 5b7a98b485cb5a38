#pragma once

#include <QItemSelectionModel>

// Steps from a multiple selection to one row: first collapse to the lowest (previous) or highest (next) selected
// row, or row 0 when none is selected, then move one row back or forward within the model's bounds. So from a
// multiple selection "previous" lands just before its first row and "next" just after its last. Works on every
// selection model of a list.
namespace ArrayControllerAdditions {
void selectSinglePrevious(QItemSelectionModel& selection);
void selectSingleNext(QItemSelectionModel& selection);
} // namespace ArrayControllerAdditions

// The selection model of a list of photos; it adds nothing but the steps above as members.
class AssetArrayController : public QItemSelectionModel {
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;

public slots:
    void selectSinglePrevious() { ArrayControllerAdditions::selectSinglePrevious(*this); }
    void selectSingleNext() { ArrayControllerAdditions::selectSingleNext(*this); }
};
