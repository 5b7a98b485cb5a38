/*
 * Asks the base class for a target first, then passes that answer and the child controllers to
 * ActionForwarding::search, which settles the final one.
 */
#include "viewer/ViewerSplitViewController.h"

#include "ui/base/ActionForwarding.h"

ViewerSplitViewController::ViewerSplitViewController(QObject* parent) : SplitViewController(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("ViewerSplitViewController"));
}

Responder* ViewerSplitViewController::supplementalTarget(const QByteArray& action, QObject* sender)
{
    return ActionForwarding::search(SplitViewController::supplementalTarget(action, sender), childViewControllers(),
                                    action, sender);
}
