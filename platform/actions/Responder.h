#pragma once

#include <QByteArray>
#include <QHash>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

// An object that can receive actions named by selector ("toggleInspector:"), validate the items that send them and
// name a supplemental target for actions it does not implement itself. Controllers attach themselves to their view so
// that the action router finds them right after that view when it walks from the focus widget outwards.
class Responder {
public:
    using Handler = std::function<void(QObject* sender)>;

    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    virtual bool respondsToAction(const QByteArray& action) const;
    virtual void performAction(const QByteArray& action, QObject* sender);

    // Menu items ask validateMenuItem, toolbar items validateToolbarItem; both fall back to the generic one.
    virtual bool validateMenuItem(QAction* item);
    virtual bool validateToolbarItem(QAction* item);
    virtual bool validateUserInterfaceItem(QAction* item);

    // As a menu's delegate (ActionRouter::setMenuDelegate): fills the menu each time before it opens, ahead of the
    // validation of its items.
    virtual void menuNeedsUpdate(QMenu* menu);

    // The object that will receive an action this responder does not implement, or none.
    virtual Responder* supplementalTarget(const QByteArray& action, QObject* sender);

    // The responder attached to a view (its controller), or none.
    static Responder* responderForView(const QWidget* view);
    static void attachToView(QWidget* view, Responder* responder);
    static void detachFromView(QWidget* view);

protected:
    void addActionHandler(const QByteArray& action, Handler handler);

private:
    QHash<QByteArray, Handler> m_handlers;
};
