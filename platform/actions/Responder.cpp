/*
 * Looks actions up in a hash from selector to handler, and controllers in one process-wide hash
 * keyed by view. The default validation of both menu and toolbar items ends in
 * validateUserInterfaceItem, which accepts. A link owns neither side: a destroyed view removes its
 * key, and a destroyed responder removes the entries that name it.
 */
#include "platform/actions/Responder.h"

#include "platform/actions/ActionRouter.h"

#include <QHash>
#include <QObject>
#include <QWidget>

namespace {

// The view → controller links. A view that goes away takes its link with it.
QHash<const QWidget*, Responder*>& viewResponders()
{
    static QHash<const QWidget*, Responder*> links;
    return links;
}

} // namespace

Responder::~Responder()
{
    ActionRouter::forgetMenuDelegate(this);
    auto& links = viewResponders();
    // One responder may be attached to several views, so the whole table is searched.
    for (auto it = links.begin(); it != links.end();) {
        if (it.value() == this)
            it = links.erase(it);
        else
            ++it;
    }
}

bool Responder::respondsToAction(const QByteArray& action) const
{
    return m_handlers.contains(action);
}

void Responder::performAction(const QByteArray& action, QObject* sender)
{
    const auto it = m_handlers.constFind(action);
    if (it != m_handlers.constEnd())
        it.value()(sender);
}

bool Responder::validateMenuItem(QAction* item)
{
    return validateUserInterfaceItem(item);
}

bool Responder::validateToolbarItem(QAction* item)
{
    return validateUserInterfaceItem(item);
}

bool Responder::validateUserInterfaceItem(QAction*)
{
    return true;
}

void Responder::menuNeedsUpdate(QMenu*)
{
}

Responder* Responder::supplementalTarget(const QByteArray&, QObject*)
{
    return nullptr;
}

Responder* Responder::responderForView(const QWidget* view)
{
    return viewResponders().value(view, nullptr);
}

void Responder::attachToView(QWidget* view, Responder* responder)
{
    if (!view)
        return;
    auto& links = viewResponders();
    const bool known = links.contains(view);
    // Attaching again replaces the responder. The connection from the first time still serves,
    // since it captures the view alone and removes whatever is linked then.
    links.insert(view, responder);
    if (!known)
        QObject::connect(view, &QObject::destroyed, [view] { viewResponders().remove(view); });
}

void Responder::detachFromView(QWidget* view)
{
    viewResponders().remove(view);
}

void Responder::addActionHandler(const QByteArray& action, Handler handler)
{
    m_handlers.insert(action, std::move(handler));
}
