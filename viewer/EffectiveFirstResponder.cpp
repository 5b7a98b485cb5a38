#include "viewer/EffectiveFirstResponder.h"

#include <QWidget>

QWidget* effectiveFirstResponder(QWidget* window)
{
    if (!window)
        return nullptr;
    window = window->window();
    QWidget* focus = window->focusWidget();
    if (!focus)
        return window;
    // An editor inside a control hands the control its focus: the control is what is being edited.
    QWidget* owner = focus->parentWidget();
    if (owner && owner != window && owner->focusProxy() == focus)
        return owner;
    return focus;
}
