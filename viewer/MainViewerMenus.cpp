#include "viewer/MainViewerViewController.h"

#include "viewer/OnDemandMenus.h"

void MainViewerViewController::menuNeedsUpdate(QMenu* menu)
{
    // A folder's submenu is filled by the viewer too when it opens.
    OnDemandMenus::fillViewerMenu(*this, menu, [this](QMenu* submenu) { adoptSubmenu(submenu); });
}
