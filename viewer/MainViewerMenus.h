#pragma once

#include <QPointer>

class MainViewerViewController;
class QMenu;

// The viewer's menus: the sort and filter menus its controls open (the application fills their static items), and
// the submenus it fills as they open, routed and validated like the static ones.
class MainViewerMenus {
public:
    explicit MainViewerMenus(MainViewerViewController& viewer);
    ~MainViewerMenus();

    QMenu* sortMenu() const { return m_sortMenu; }
    QMenu* filterMenu() const { return m_filterMenu; }
    // Fills the filter menu or a keyword or album submenu before it opens.
    void menuNeedsUpdate(QMenu* menu);
    // From now on the viewer fills `menu` before it opens.
    void adoptSubmenu(QMenu* menu);

private:
    MainViewerViewController& m_viewer;
    QPointer<QMenu> m_sortMenu;
    QPointer<QMenu> m_filterMenu;
};
