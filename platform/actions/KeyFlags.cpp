/*
 * Navigation and editing keys are matched one by one, function keys as the range F1 to F35;
 * letters, Return and Backspace give false.
 */
#include "platform/actions/KeyFlags.h"

namespace KeyFlags {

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

} // namespace KeyFlags
