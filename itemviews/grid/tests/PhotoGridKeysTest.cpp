/*
 * Runs classifyGridKey over a table of key presses and compares the action it returns with the one
 * expected. Each row is independent: its key, modifiers and hot key flag are the whole input, with
 * no widget or event involved. The names follow a Mac keyboard as Qt reports it, where Command
 * arrives as ControlModifier, Control as MetaModifier and the Delete key as Key_Backspace.
 */
#include "itemviews/grid/PhotoGridKeys.h"

#include <gtest/gtest.h>

namespace {

using A = PhotoGridKeyAction;

TEST(PhotoGridKeysTest, KeysAreClassified)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool hotKey;
        A action;
    };
    // Rows that differ in one field show what decides: Key_K without modifiers is HotKey or
    // TypeSelect by the flag alone, while Shift+K and the right arrow stay Inherited even with the
    // flag set. Backspace gives DeletePhotos only with Command by itself; adding Shift turns it
    // back into RemoveAssets.
    const Case cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, false, A::ShowSingle},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, false, A::ShowSingle},
        {"Control+Space", Qt::Key_Space, Qt::MetaModifier, false, A::ShowSingle},
        {"Command+Delete", Qt::Key_Backspace, Qt::ControlModifier, false, A::DeletePhotos},
        {"Delete", Qt::Key_Backspace, Qt::NoModifier, false, A::RemoveAssets},
        {"Shift+Delete", Qt::Key_Backspace, Qt::ShiftModifier, false, A::RemoveAssets},
        {"Option+Delete", Qt::Key_Backspace, Qt::AltModifier, false, A::RemoveAssets},
        {"Command+Shift+Delete", Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, false, A::RemoveAssets},
        {"forward delete", Qt::Key_Delete, Qt::NoModifier, false, A::RemoveAssets},
        {"Command+forward delete", Qt::Key_Delete, Qt::ControlModifier, false, A::RemoveAssets},
        {"Right arrow", Qt::Key_Right, Qt::NoModifier, true, A::Inherited},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, false, A::Inherited},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, false, A::Inherited},
        {"End", Qt::Key_End, Qt::NoModifier, false, A::Inherited},
        {"Command+A", Qt::Key_A, Qt::ControlModifier, false, A::Inherited},
        {"Shift+K, a hot key", Qt::Key_K, Qt::ShiftModifier, true, A::Inherited},
        {"keypad digit", Qt::Key_5, Qt::KeypadModifier, false, A::Inherited},
        {"plain hot key", Qt::Key_K, Qt::NoModifier, true, A::HotKey},
        {"plain letter", Qt::Key_K, Qt::NoModifier, false, A::TypeSelect},
        {"plain digit", Qt::Key_3, Qt::NoModifier, false, A::TypeSelect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyGridKey(c.key, c.modifiers, c.hotKey), c.action) << c.name;
}

} // namespace
