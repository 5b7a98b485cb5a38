/*
 * Checks that stepping from a selection leaves exactly one row selected: the one after the last
 * selected row, or the one before the first. The steps stop at the ends of the model and do
 * nothing on an empty one. They are run on the controller and, through a free function, on a plain
 * selection model.
 */
#include "library/AssetArrayController.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

QList<int> selectedRows(const QItemSelectionModel& selection)
{
    QList<int> rows;
    for (const QModelIndex& index : selection.selectedRows())
        rows.append(index.row());
    // Selection models report rows in the order of their ranges, so they are sorted before being
    // compared.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(AssetArrayControllerTest, StepsFromAMultipleSelectionToOneItem)
{
    QStandardItemModel model(10, 1);
    AssetArrayController controller(&model);
    auto selectRange = [&](int first, int last) {
        // Without this the row left by the previous step would join the new range.
        controller.clearSelection();
        for (int row = first; row <= last; ++row)
            controller.select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    selectRange(3, 6);
    controller.selectSingleNext();
    EXPECT_EQ(selectedRows(controller), QList<int>{7});
    selectRange(3, 6);
    controller.selectSinglePrevious();
    EXPECT_EQ(selectedRows(controller), QList<int>{2});
    // Nothing selected: first item 0, then the step.
    controller.clearSelection();
    controller.selectSingleNext();
    EXPECT_EQ(selectedRows(controller), QList<int>{1});
    controller.clearSelection();
    controller.selectSinglePrevious();
    // Item 0 is taken first and the step back would give -1, so the selection stays at 0.
    EXPECT_EQ(selectedRows(controller), QList<int>{0});
    // Bounds.
    selectRange(9, 9);
    controller.selectSingleNext();
    EXPECT_EQ(selectedRows(controller), QList<int>{9});
    // Any selection model gets the same steps.
    QItemSelectionModel plain(&model);
    plain.select(model.index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ArrayControllerAdditions::selectSinglePrevious(plain);
    EXPECT_EQ(selectedRows(plain), QList<int>{3});

    QStandardItemModel empty;
    AssetArrayController none(&empty);
    none.selectSingleNext();
    EXPECT_TRUE(selectedRows(none).isEmpty());
}

} // namespace
