/*
 * Checks, row by row through one table, which action classifySingleKey gives for a key and its
 * modifiers.
 */
#include "itemviews/detail/PhotoSingleKeys.h"

#include <gtest/gtest.h>

namespace {

using A = PhotoSingleKeyAction;

// An arrow from the keypad counts as a plain one, while Shift or Ctrl makes an arrow unconsumed.
// Ctrl turns removing into deleting, but Ctrl with Shift goes back to removing.
TEST(PhotoSingleKeysTest, Classification)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        A expected;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, A::ShowAll},
        {Qt::Key_Space, Qt::ShiftModifier, A::NotConsumed},
        {Qt::Key_Right, Qt::NoModifier, A::MoveRight},
        {Qt::Key_Right, Qt::KeypadModifier, A::MoveRight},
        {Qt::Key_Left, Qt::NoModifier, A::MoveLeft},
        {Qt::Key_Up, Qt::NoModifier, A::NotConsumed},
        {Qt::Key_Down, Qt::NoModifier, A::NotConsumed},
        {Qt::Key_Right, Qt::ShiftModifier, A::NotConsumed},
        {Qt::Key_Left, Qt::ControlModifier, A::NotConsumed},
        {Qt::Key_Backspace, Qt::NoModifier, A::RemoveAssets},
        {Qt::Key_Delete, Qt::NoModifier, A::RemoveAssets},
        {Qt::Key_Backspace, Qt::ControlModifier, A::DeletePhotos},
        {Qt::Key_Delete, Qt::ControlModifier, A::DeletePhotos},
        {Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, A::RemoveAssets},
        {Qt::Key_A, Qt::NoModifier, A::NotConsumed},
    };
    // The key and modifiers are printed on failure because the rows have no names.
    for (const Case& c : cases)
        EXPECT_EQ(classifySingleKey(c.key, c.modifiers), c.expected) << c.key << " " << int(c.modifiers);
}

} // namespace
