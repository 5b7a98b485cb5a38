#pragma once

class QWidget;

// The window's keyboard focus with an inner editor resolved to the control being edited (the spin box, not its line
// edit); the window itself when nothing in it has the focus. None for no window.
QWidget* effectiveFirstResponder(QWidget* window);
