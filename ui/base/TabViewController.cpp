/*
 * Keeps a list of labelled child controllers and shows the selected one's view in a
 * QStackedWidget. m_selected is the single record of the selection: the stack follows it, and
 * action lookup offers that tab's controller alone as a candidate. The first tab added selects
 * itself.
 */
#include "ui/base/TabViewController.h"

#include "ui/base/ActionForwarding.h"

#include <QStackedWidget>

TabViewController::TabViewController(QObject* parent)
    : PlatformViewController(parent)
{
}

QWidget* TabViewController::loadView()
{
    return new QStackedWidget;
}

QStackedWidget* TabViewController::stack()
{
    return static_cast<QStackedWidget*>(view());
}

void TabViewController::addTabViewItem(PlatformViewController* controller, const QString& label)
{
    if (!controller)
        return;
    addChildViewController(controller);
    // Listed before the selection below, which checks its index against m_items.
    m_items.append({controller, label});
    stack()->addWidget(controller->view());
    // The first tab goes through the setter, so it also emits the change signal; later tabs leave
    // the selection as it is.
    if (m_selected < 0)
        setSelectedTabViewItemIndex(0);
    else
        stack()->setCurrentIndex(m_selected);
}

int TabViewController::tabViewItemCount() const
{
    return static_cast<int>(m_items.size());
}

QString TabViewController::tabViewItemLabel(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).label : QString();
}

// A bad index gives null, and so does a tab whose controller was deleted: its entry stays, so the
// indexes of other tabs do not shift.
PlatformViewController* TabViewController::tabViewItemController(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).controller.data() : nullptr;
}

int TabViewController::selectedTabViewItemIndex() const
{
    return m_selected;
}

void TabViewController::setSelectedTabViewItemIndex(int index)
{
    if (index < 0 || index >= m_items.size() || index == m_selected)
        return;
    // Stored before the signal, so a slot that asks for the selected index gets the new one.
    m_selected = index;
    if (PlatformViewController* controller = m_items.at(index).controller)
        stack()->setCurrentWidget(controller->view());
    emit selectedTabViewItemIndexChanged(index);
}

Responder* TabViewController::supplementalTarget(const QByteArray& action, QObject* sender)
{
    QList<PlatformViewController*> candidates;
    if (PlatformViewController* selected = tabViewItemController(m_selected))
        candidates.append(selected);
    return ActionForwarding::search(PlatformViewController::supplementalTarget(action, sender), candidates, action,
                                    sender);
}
