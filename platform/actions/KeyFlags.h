#pragma once

#include <Qt>

// The key rules the grid, the list and the keyword hot keys share: which key presses count as plain typing.
namespace KeyFlags {

// The modifiers that make a key press more than plain typing: Shift, Ctrl, Alt, Meta and the keypad.
constexpr Qt::KeyboardModifiers kModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;

// Arrow, page, Home/End, forward delete, Insert, Help and the function keys carry the function-key flag in the key
// rules this program follows: they are commands, never typed text.
bool carriesFunctionFlag(int key);

} // namespace KeyFlags
