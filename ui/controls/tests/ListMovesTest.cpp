// The editors' drag reorder, case by case: the palettes editor's and the presets editor's examples among them.

#include "ui/controls/ListMoves.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(ListMoves, DraggedRowsLandTogetherAboveTheDropRowInTheirOrder)
{
    const struct {
        const char* list;
        std::set<int> rows;
        int drop;
        const char* result;
    } cases[] = {
        // Palettes: 0 and 4 of five onto row 2; C onto row 3, where it already stands.
        {"ABCDE", {0, 4}, 2, "BAECD"},
        {"ABCDE", {2}, 3, "ABCDE"},
        // Presets: row 0 to row 3; rows 2 and 3 to the top; rows 0 and 1 to the end; rows on both sides of the
        // drop row; a row dropped right below itself.
        {"ABCD", {0}, 3, "BCAD"},
        {"ABCD", {2, 3}, 0, "CDAB"},
        {"ABCD", {0, 1}, 4, "CDAB"},
        {"ABCD", {0, 3}, 2, "BADC"},
        {"ABCD", {1}, 2, "ABCD"},
        // Three rows above the drop row, one below it.
        {"ABCDEF", {0, 1, 2, 5}, 4, "DABCFE"},
        {"ABCDE", {2}, 2, "ABCDE"},
        {"ABCDE", {0}, 5, "BCDEA"},
        {"ABCDE", {3, 4}, 0, "DEABC"},
        {"ABCDE", {1, 3}, 2, "ABDCE"},
        {"ABCDE", {0, 1, 2, 3, 4}, 1, "ABCDE"},
        // Rows that are not there are left out; a drop row past the end is the end.
        {"ABC", {0, 7}, 9, "BCA"},
    };
    for (const auto& c : cases) {
        QStringList list = QString::fromLatin1(c.list).split(QString(), Qt::SkipEmptyParts);
        ListMoves::moveRows(list, c.rows, c.drop);
        EXPECT_EQ(list.join(QString()), QString::fromLatin1(c.result)) << c.list << " drop at " << c.drop;
    }
}

} // namespace
