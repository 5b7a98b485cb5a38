/*
 * Works out the base class's target for an action first, then hands it to the search together with
 * the child controllers in order.
 */
#include "ui/base/ViewController.h"

#include "ui/base/ActionForwarding.h"

ViewController::ViewController(QObject* parent)
    : PlatformViewController(parent)
{
}

Responder* ViewController::supplementalTarget(const QByteArray& action, QObject* sender)
{
    return ActionForwarding::search(PlatformViewController::supplementalTarget(action, sender), childViewControllers(),
                                    action, sender);
}
