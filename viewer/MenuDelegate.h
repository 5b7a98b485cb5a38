#pragma once

class QMenu;

// An object that fills a menu each time it is about to open (the menus whose content depends on the library). The
// delegate is held weakly and must be a QObject; after it filled the menu, the menu's items are routed and
// validated by the application's action router, so the new items show their receivers' state.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuNeedsUpdate(QMenu* menu) = 0;

    // Null clears the menu's delegate.
    static void setDelegate(QMenu* menu, MenuDelegate* delegate);
    static MenuDelegate* delegate(const QMenu* menu);
};
