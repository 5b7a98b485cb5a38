#include "viewer/MainViewerMenus.h"

#include "platform/actions/ActionRouter.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/OnDemandMenus.h"

#include <QMenu>

MainViewerMenus::MainViewerMenus(MainViewerViewController& viewer) : m_viewer(viewer)
{
    m_sortMenu = new QMenu;
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_filterMenu = new QMenu;
    m_filterMenu->setObjectName(QStringLiteral("filterMenu"));
}

MainViewerMenus::~MainViewerMenus()
{
    delete m_sortMenu.data();
    delete m_filterMenu.data();
}

void MainViewerMenus::menuNeedsUpdate(QMenu* menu)
{
    // A folder's submenu is filled by the viewer too when it opens.
    OnDemandMenus::fillViewerMenu(m_viewer, menu, [this](QMenu* submenu) { adoptSubmenu(submenu); });
}

void MainViewerMenus::adoptSubmenu(QMenu* menu)
{
    // The viewer fills the menu before it opens; its items are routed and validated like the static ones.
    ActionRouter::shared().attachMenu(menu);
    ActionRouter::setMenuDelegate(menu, &m_viewer);
}
