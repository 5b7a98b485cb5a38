/*
 * Moves a list's selection to a single neighbouring row. Both steps first collapse the selection
 * to one edge row, then select the next row beyond it if the model has one; at the end of the list
 * the collapsed row stays selected.
 */
#include "library/AssetArrayController.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace ArrayControllerAdditions {

namespace {

void selectRow(QItemSelectionModel& selection, int row)
{
    const QModelIndex index = selection.model()->index(row, 0);
    // This moves the current index together with the selection.
    selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Collapses to one row; gives the row, or −1 for an empty list.
int collapse(QItemSelectionModel& selection, bool toLowest)
{
    const QAbstractItemModel* model = selection.model();
    if (!model || model->rowCount() < 1)
        return -1;
    const QModelIndexList rows = selection.selectedRows();
    int row = 0;
    if (!rows.isEmpty()) {
        auto byRow = [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); };
        row = toLowest ? std::min_element(rows.begin(), rows.end(), byRow)->row()
                       : std::max_element(rows.begin(), rows.end(), byRow)->row();
    }
    selectRow(selection, row);
    return row;
}

} // namespace

void selectSinglePrevious(QItemSelectionModel& selection)
{
    // Rows 2 and 5 selected: collapse gives 2, then row 1 is selected.
    const int row = collapse(selection, true);
    if (row > 0)
        selectRow(selection, row - 1);
}

void selectSingleNext(QItemSelectionModel& selection)
{
    const int row = collapse(selection, false);
    // The −1 of a missing or empty model must be ruled out first, since the model is dereferenced
    // next.
    if (row >= 0 && row + 1 < selection.model()->rowCount())
        selectRow(selection, row + 1);
}

} // namespace ArrayControllerAdditions
