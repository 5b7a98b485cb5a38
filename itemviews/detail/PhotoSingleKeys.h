#pragma once

#include <Qt>

// What a key press reaching the single-photo view does. Command is Ctrl; Backspace is the Delete key and Delete the
// forward delete; the arrow keys count as carrying the numeric-pad and function flags, so a plain arrow is one
// with no other modifier.
enum class PhotoSingleKeyAction {
    ShowAll,      // plain Space: back to the grid or list
    MoveRight,    // plain Right Arrow
    MoveLeft,     // plain Left Arrow
    RemoveAssets, // a Delete key, unless Ctrl alone is held
    DeletePhotos, // a Delete key with Ctrl alone
    NotConsumed,
};

PhotoSingleKeyAction classifySingleKey(int key, Qt::KeyboardModifiers modifiers);
