#pragma once

class QAction;

// Stands in for a menu item's mixed state, which a QAction lacks (it is on or off). A mixed action is unchecked and
// carries a mark; every menu it sits in draws a dash where the check mark goes. Setting on or off clears the mark.
namespace MenuItemMixedState {

void setMixed(QAction* action, bool mixed);
bool isMixed(const QAction* action);

} // namespace MenuItemMixedState
