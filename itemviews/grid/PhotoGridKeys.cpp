#include "itemviews/grid/PhotoGridKeys.h"

#include "platform/actions/KeyFlags.h"

using KeyFlags::carriesFunctionFlag;

PhotoGridKeyAction classifyGridKey(int key, Qt::KeyboardModifiers modifiers, bool isHotKey)
{
    const Qt::KeyboardModifiers flags = modifiers & KeyFlags::kModifiers;
    // Space shows the single view whatever the modifiers.
    if (key == Qt::Key_Space)
        return PhotoGridKeyAction::ShowSingle;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        // Forward delete carries the function flag, so only Ctrl+Backspace has Command alone.
        const bool commandAlone = flags == Qt::ControlModifier && !carriesFunctionFlag(key);
        return commandAlone ? PhotoGridKeyAction::DeletePhotos : PhotoGridKeyAction::RemoveAssets;
    }
    if (flags != Qt::NoModifier || carriesFunctionFlag(key))
        return PhotoGridKeyAction::Inherited;
    return isHotKey ? PhotoGridKeyAction::HotKey : PhotoGridKeyAction::TypeSelect;
}
