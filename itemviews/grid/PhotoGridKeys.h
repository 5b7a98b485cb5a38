#pragma once

#include <Qt>

// What a key press in the grid does. Modifiers follow the desktop convention: Command is Ctrl. Arrow, page,
// home/end, forward delete and function keys count as carrying the function flag.
enum class PhotoGridKeyAction {
    ShowSingle,   // Space with a selection: the single view of the first selected photo
    DeletePhotos, // Ctrl+Backspace: delete from the library
    RemoveAssets, // Backspace or Delete otherwise: remove from the album (or delete where there is no album)
    Inherited,    // modified and function keys: the view's own navigation, paging and commands
    HotKey,       // a plain key that is a keyword's hot key: passed up to the window's key-down chain
    TypeSelect,   // any other plain key: select by the beginning of a title
};

// `isHotKey` tells whether the keyword hot keys claim this key press.
PhotoGridKeyAction classifyGridKey(int key, Qt::KeyboardModifiers modifiers, bool isHotKey);
