#pragma once

#include <QList>

class QAction;
class QMenu;
class QMenuBar;

// The main menu: every command of the application, each item naming its action by selector. Which receiver takes
// an item, and whether it is enabled, is decided by the action router when the menu opens or the shortcut fires, so
// items whose receivers arrive later stay disabled until then.
namespace MainMenu {

QMenuBar* build();
// The static items of the sort and of the filter menu, as the View menu has them (the viewer's own menus).
void fillSortMenu(QMenu* menu);
void fillFilterMenu(QMenu* menu);
// Every item of the menu (or menu bar) and of its submenus, depth first, separators left out.
QList<QAction*> allItems(const QMenu* menu);
QList<QAction*> allItems(const QMenuBar* menuBar);

} // namespace MainMenu
