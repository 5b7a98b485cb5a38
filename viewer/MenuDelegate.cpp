/*
 * Gives a menu a delegate through a child object that is found again by its name and listens for
 * the menu opening. On opening, the delegate changes the menu first; the items then present go
 * through the action router. Setting, reading and opening all meet in that one child, so they see
 * the same delegate.
 */
#include "viewer/MenuDelegate.h"

#include "platform/actions/ActionRouter.h"

#include <QMenu>
#include <QPointer>

namespace {

// Lives as a child of its menu: one aboutToShow connection however often the delegate is set.
class MenuDelegateLink : public QObject {
public:
    explicit MenuDelegateLink(QMenu* menu) : QObject(menu)
    {
        setObjectName(QStringLiteral("MenuDelegateLink"));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuWillOpen(menu); });
    }

    // The guard is asked before the plain pointer is used: once the delegate object is destroyed
    // this yields null, though m_delegate still holds the old address.
    MenuDelegate* delegate() const { return m_object ? m_delegate : nullptr; }
    void setDelegate(MenuDelegate* delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject*>(delegate);
        Q_ASSERT(!delegate || m_object);
    }

private:
    void menuWillOpen(QMenu* menu)
    {
        MenuDelegate* current = delegate();
        if (!current)
            return;
        current->menuNeedsUpdate(menu);
        ActionRouter& router = ActionRouter::shared();
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            // A submenu is attached before its own item is installed and validated.
            if (item->menu())
                router.attachMenu(item->menu());
            router.install(item);
            router.validate(item);
        }
    }

    MenuDelegate* m_delegate = nullptr;
    QPointer<QObject> m_object;
};

MenuDelegateLink* linkOf(const QMenu* menu)
{
    return menu ? menu->findChild<MenuDelegateLink*>(QStringLiteral("MenuDelegateLink"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

void MenuDelegate::setDelegate(QMenu* menu, MenuDelegate* delegate)
{
    if (!menu)
        return;
    MenuDelegateLink* link = linkOf(menu);
    if (!link) {
        if (!delegate)
            return;
        link = new MenuDelegateLink(menu);
    }
    link->setDelegate(delegate);
}

MenuDelegate* MenuDelegate::delegate(const QMenu* menu)
{
    const MenuDelegateLink* link = linkOf(menu);
    return link ? link->delegate() : nullptr;
}
