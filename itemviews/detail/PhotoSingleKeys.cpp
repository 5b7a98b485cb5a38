/*
 * Maps a key and its modifiers to one action, testing Space first, then plain arrows, then the two
 * delete keys.
 */
#include "itemviews/detail/PhotoSingleKeys.h"

PhotoSingleKeyAction classifySingleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where a key sits, not what the user held.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (held == Qt::NoModifier && key == Qt::Key_Space)
        return PhotoSingleKeyAction::ShowAll;
    if (held == Qt::NoModifier && arrow) {
        if (key == Qt::Key_Right)
            return PhotoSingleKeyAction::MoveRight;
        if (key == Qt::Key_Left)
            return PhotoSingleKeyAction::MoveLeft;
        // Plain Up and Down are left for other handlers.
        return PhotoSingleKeyAction::NotConsumed;
    }
    // Ctrl counts only as an exact match: Ctrl+Backspace deletes photos, while
    // Ctrl+Shift+Backspace removes assets.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return held == Qt::ControlModifier ? PhotoSingleKeyAction::DeletePhotos : PhotoSingleKeyAction::RemoveAssets;
    return PhotoSingleKeyAction::NotConsumed;
}
