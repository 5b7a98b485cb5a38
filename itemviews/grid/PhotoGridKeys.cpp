#include "itemviews/grid/PhotoGridKeys.h"

namespace {

bool carriesFunctionFlag(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Help:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

} // namespace

PhotoGridKeyAction classifyGridKey(int key, Qt::KeyboardModifiers modifiers, bool isHotKey)
{
    const Qt::KeyboardModifiers flags = modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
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
